#pragma once

#include <functional>
#include <string>

#include "display/message_boxes.h"
#include "display/progress_pair.h"
#include "display/run_panel.h"
#include "link/serial_port.h"
#include "link/stage_images.h"
#include "system/file_snapshot.h"

namespace kl720 {

// The monitor file read whole before the instrument is touched: a file that is missing or
// would fail half-way through the loading is refused with the report the loading would show.
// False once a failure has been shown; a file failure throws StandardError. The snapshot keeps
// the bytes checked, which loadMonitor then sends.
bool monitorCanBeSent(FileSnapshot& monitor, MessageBoxes& boxes);

// The bootstrap handshake as a run shows it: each phase on Lb_etat_boot in light yellow, a
// failure in its report. False once a failure has been shown.
bool bringUpLoader(SerialPort& port, RunPanel& panel, MessageBoxes& boxes,
                   const Stage2Image& stage2, std::function<void()> afterDrain = {});

// The monitor loading as a run shows it: the phase on Lb_etat_boot, the characters read on
// Gauge1, " Opération terminée " on grey once the monitor runs, a failure in its report. False
// once a failure has been shown; a file failure throws StandardError.
bool loadMonitor(FileSnapshot& monitor, SerialPort& port, RunPanel& panel, MessageBoxes& boxes,
                 ProgressPair& progress);

}  // namespace kl720
