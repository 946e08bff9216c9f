#pragma once

#include <string>

#include "display/message_boxes.h"
#include "display/progress_pair.h"
#include "flashloader/flash_panel.h"
#include "flashloader/sector_map.h"
#include "journal/instrument_state.h"
#include "link/serial_port.h"
#include "system/file_snapshot.h"

namespace kl720 {

// What one flash programming run works on: the window's port, display and boxes, the progress
// pair, the protection table the process keeps, the two files, what keeps the instrument's
// answers about its flash for the journal, and the files as the run's checks and its journal
// read them.
struct FlashRun {
    SerialPort& port;
    FlashPanel& panel;
    MessageBoxes& boxes;
    ProgressPair& progress;
    ProtectionTable& protectionTable;
    const std::string& stage3File;
    const std::string& applicationFile;
    // Told which sectors the instrument answered erased and which records it confirmed; none
    // where nothing keeps them.
    InstrumentState* instrumentState = nullptr;
    // Where the two files are read once, shared with the checks before the run and the journal's
    // digest; none: the run reads each file once on its own.
    RunFiles* files = nullptr;
};

// Loads the flash monitor and rewrites the selected sectors from the application file: protection
// check, unprotect, erase, filtered write. Each file is read once, checked whole before the
// instrument is touched, and sent from the bytes checked. Every failure is shown to the operator;
// on every path the run ends with the selectors enabled and the port closed.
void runFlashProgramming(FlashRun& run);

}  // namespace kl720
