#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backuptool/image_comparison.h"
#include "backuptool/transfer_panel.h"
#include "display/message_boxes.h"
#include "display/progress_pair.h"
#include "journal/instrument_state.h"
#include "link/serial_port.h"
#include "system/file_snapshot.h"
#include "system/kept_files.h"

namespace kl720 {

// What a backup or restore run works on: the window's open port, its display and boxes, its
// progress pair, the monitor file, the backup image file, what keeps the instrument's answers
// about its data for the journal, the files besides the monitor that a backup image must never
// replace, and where the files are read.
struct TransferRun {
    SerialPort& port;
    TransferPanel& panel;
    MessageBoxes& boxes;
    ProgressPair& progress;
    const std::string& stage3File;
    const std::string& backupFile;
    // A restore tells it which groups went out and which the instrument confirmed; none where
    // nothing keeps them.
    InstrumentState* instrumentState = nullptr;
    std::vector<KeptFile> keptFiles = {};
    // Where the monitor and the image are read once, shared with the checks before the run and
    // the journal's digest; none: the run reads each once on its own.
    RunFiles* files = nullptr;
};

// Saves the instrument's 8192 data bytes with their group checksums into the backup file. A
// failed backup leaves the previous image as it was. A backup file that leads to the monitor or
// to a kept file is refused with the system's text for a file that may not be written, before
// the instrument is woken. Returns the SHA-256 of the image this run
// put in place, none when it put none there.
std::optional<std::string> runBackup(TransferRun& run);

// Writes the backup file back into the instrument, group by group, each confirmed by the
// instrument's checksum. An incomplete or altered image is refused before any data is sent; the
// bytes sent are those checked.
void runRestore(TransferRun& run);

// Reads the instrument's data exactly as a backup does (the backup monitor brought up, 53h and its
// echo, 06h, then 8704 bytes with their group checksums) and compares them with the image in
// run.backupFile instead of writing any file. The image is read once and checked whole before the
// instrument is woken; a damaged one gets the restore's own failure and nothing is sent.
// Returns the comparison of the image (first) with the instrument's data (second); none when the
// run failed, its failure shown. Beeps at the end when they are equal; shows nothing more when
// they differ: the caller lists the groups and reports the summary.
std::optional<ImageComparison> runVerify(TransferRun& run);

}  // namespace kl720
