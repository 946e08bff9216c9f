#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kl720::sim {

inline constexpr std::size_t kDataSize = 8192;

// The instrument's 8192 data bytes that the backup monitor sends and takes back, kept in a file.
class DataMemory {
  public:
    // An empty path keeps the data in memory; a missing file starts from the sample data.
    explicit DataMemory(const std::string& path);

    std::uint8_t at(std::size_t position) const { return bytes_[position]; }
    // Stores one group of 16 bytes at `position` and writes it through to the file.
    void store(std::size_t position, const std::vector<std::uint8_t>& group);

  private:
    std::vector<std::uint8_t> bytes_;
    std::fstream file_;
    std::string path_;
};

}  // namespace kl720::sim
