#pragma once

#include <functional>
#include <string>

#include "link/message_boxes.h"
#include "link/progress_pair.h"
#include "link/run_panel.h"
#include "link/serial_port.h"

namespace kl720 {

// Phase 3 of the loading: streams the stage-3 monitor file to the stage-2 loader, one frame at a
// time, each answered by its checksum. False once a failure has been reported. A file failure
// while reading throws StandardError (the file is closed first); the run reports it and ends.
bool streamMonitorFile(const std::string& path, SerialPort& port, RunPanel& panel,
                       MessageBoxes& boxes, ProgressPair& progress);

}  // namespace kl720
