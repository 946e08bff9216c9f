/*
 * Moves whole files between disk and byte vectors in one step; a write truncates first, so shorter
 * content leaves no tail of what the file held before.
 */
#include <fstream>
#include <iterator>

#include "doubles/temp_folder.h"

namespace kl720::test {

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kl720::test
