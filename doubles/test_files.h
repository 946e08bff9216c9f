#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kl720::test {

// Whole files as the tests, tools and benchmarks make and check them, read and written as bytes,
// without line-end translation. A file that cannot be read or written throws std::runtime_error
// naming its path: a check on a file that is not there must fail, not compare an empty one.
std::vector<std::uint8_t> readBytes(const std::string& path);
std::string readText(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// For a file that a run may rightly leave absent, such as the image of a failed first backup:
// no bytes when nothing of that name is there; throws as readBytes when it cannot be read.
std::vector<std::uint8_t> readBytesIfPresent(const std::string& path);

// A text cut at its line ends, the line ends left out: what a program printed, line by line.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace kl720::test
