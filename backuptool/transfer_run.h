#pragma once

#include <optional>
#include <string>

#include "backuptool/transfer_panel.h"
#include "display/message_boxes.h"
#include "display/progress_pair.h"
#include "link/serial_port.h"

namespace kl720 {

// What a backup or restore run works on: the window's open port, its display and boxes, its
// progress pair, the monitor file and the backup image file.
struct TransferRun {
    SerialPort& port;
    TransferPanel& panel;
    MessageBoxes& boxes;
    ProgressPair& progress;
    const std::string& stage3File;
    const std::string& backupFile;
};

// Saves the instrument's 8192 data bytes with their group checksums into the backup file. A
// failed backup leaves the previous image as it was. Returns the SHA-256 of the image this run
// put in place, none when it put none there.
std::optional<std::string> runBackup(TransferRun& run);

// Writes the backup file back into the instrument, group by group, each confirmed by the
// instrument's checksum. An incomplete or altered image is refused before any data is sent.
void runRestore(TransferRun& run);

}  // namespace kl720
