#pragma once

#include <functional>
#include <optional>

#include "link/hex_record_outcome.h"
#include "link/hex_record_scanner.h"
#include "system/file_snapshot.h"

namespace kl720 {

// Reads a whole ".h86" file by the rules its frames are sent by, before the instrument is
// touched, and returns the first fault that would stop the sending half-way, or nothing when
// the file can be sent whole. Beyond what the sending refuses, it checks each record's own
// checksum, extended addresses that the loader's page byte can express, and one end-of-file
// record with nothing but blanks and line ends after it. Throws StandardError when the file
// cannot be opened or read, is empty or is larger than kLargestHexFile. The file's snapshot keeps
// the bytes checked, for the run to send those same bytes.
std::optional<RecordOutcome> checkHexFile(FileSnapshot& file);

// The same check, handing each record that passed its own tests to `recordPassed` in the file's
// order, the end-of-file record with its checksum.
std::optional<RecordOutcome> checkHexFile(
    FileSnapshot& file, const std::function<void(const HexRecord&)>& recordPassed);

}  // namespace kl720
