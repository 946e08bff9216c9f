#pragma once

#include <optional>
#include <string>

#include "link/hex_file_check.h"
#include "link/hex_record_scanner.h"
#include "system/file_snapshot.h"

namespace kl720::test {

// The whole-file check of the ".h86" file at `path`, read once as a run reads it.
inline std::optional<RecordOutcome> checkHexFileAt(const std::string& path) {
    FileSnapshot file(path, kHexFileExtent);
    return checkHexFile(file);
}

}  // namespace kl720::test
