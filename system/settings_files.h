#pragma once

#include <optional>
#include <string>

namespace kl720 {

// True when the path is not empty and the file opens for reading and closes again.
bool fileExists(const std::string& path);

// A file whose mode has no write bit is the workshop's read-only file: every write to it is
// refused, whoever asks, as the read-only attribute refuses even an administrator.
bool markedReadOnly(const std::string& path);

// The value of a one-value settings file (up to the first line end), or, when the file is
// missing or unreadable, the default, written to a new file without a line end.
// Throws StandardError when a file step fails.
std::string loadSetting(const std::string& path, const std::string& defaultValue);

// The value of a one-value settings file (up to the first line end), or none when the file is
// missing or unreadable. Never creates or changes a file, for a program that only reads the
// settings the windows keep. Throws StandardError when reading an opened file fails.
std::optional<std::string> readExistingSetting(const std::string& path);

// Replaces the file's content with `value`, without a line end. The new content is written
// beside the file and put in its place in one step, so a failed save keeps the old content.
// A file marked read-only is refused. Throws StandardError when a file step fails.
void saveSetting(const std::string& path, const std::string& value);

}  // namespace kl720
