#pragma once

#include <optional>
#include <string>

#include "link/hex_record_reader.h"

namespace kl720 {

// Reads a whole ".h86" file by the rules its frames are sent by, before the instrument is
// touched, and returns the first fault that would stop the sending half-way, or nothing when
// the file can be sent whole. Beyond what the sending refuses, it checks each record's own
// checksum, extended addresses that the loader's page byte can express, and one end-of-file
// record with nothing but blanks and line ends after it. Throws StandardError when the file
// cannot be opened or read, or is empty.
std::optional<RecordOutcome> checkHexFile(const std::string& path);

}  // namespace kl720
