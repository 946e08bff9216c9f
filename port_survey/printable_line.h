#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kl720 {

// The first line of a file the system writes (a sysfs attribute, a process's name), at most
// `mostBytes` of it, each control character shown as '?' so that nothing read reaches the
// terminal as a command; empty when the file cannot be read.
std::string printableFirstLine(const std::filesystem::path& file, std::size_t mostBytes);

}  // namespace kl720
