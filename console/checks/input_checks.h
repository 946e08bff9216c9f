#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/file_snapshot.h"
#include "system/kept_files.h"

namespace kl720 {

// The files a run needs, checked before a byte is sent: each check gives one line naming the
// file and what is wrong, or nothing when the file can be used. A name that is not an ordinary
// file (a folder, a pipe, a device such as /dev/zero), or whose links loop, is refused without
// reading from it, so that no check waits for a writer or reads without end.

// A ".h86" file (monitor or application): an ordinary file no larger than kLargestHexFile,
// readable, and whole by the rules of the runs' own check before their first byte. `role` names
// it in the line ("moniteur", "application"). The snapshot keeps the bytes checked.
std::optional<std::string> hexFileProblem(const std::string& role, FileSnapshot& file);
// The image a restore sends: an ordinary file, readable, and whole with every group checksum
// right; otherwise the restore run's own report. The snapshot keeps the bytes checked.
std::optional<std::string> checkImageToRestore(FileSnapshot& image);
// A file that is only read: an ordinary file, whatever it holds. `role` names it in the line.
std::optional<std::string> ordinaryFileProblem(const std::string& role, const std::string& path);
// The image a backup writes: it is none of the `kept` files, its folder exists and takes a new
// file beside the image with the room of a whole image, and an image already there is an ordinary
// file that is not marked read-only.
std::optional<std::string> checkImageToWrite(const std::string& path,
                                             const std::vector<KeptFile>& kept);

}  // namespace kl720
