#pragma once

#include <optional>
#include <string>

namespace kl720 {

// The files a run needs, checked before a byte is sent: each check gives one line naming the
// file and what is wrong, or nothing when the file can be used.

// A ".h86" file (monitor or application): readable, and whole by the rules of the runs' own
// check before their first byte. `role` names it in the line ("moniteur", "application").
std::optional<std::string> hexFileProblem(const std::string& role, const std::string& path);

// The image a restore sends: readable, and whole with every group checksum right; otherwise the
// restore run's own report.
std::optional<std::string> checkImageToRestore(const std::string& path);

// The image a backup writes: its folder exists, and an image already there is a file that is not
// marked read-only.
std::optional<std::string> checkImageToWrite(const std::string& path);

}  // namespace kl720
