#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kl720::sim {

inline constexpr std::uint32_t kFlashSize = 0x100000;
inline constexpr int kSectorCount = 19;

// The sector a flash address lies in, or -1 at and above 100000h.
int sectorOf(std::uint32_t address);
std::uint32_t sectorStart(int sector);
std::uint32_t sectorEnd(int sector);  // exclusive

// The instrument's 1 MiB program flash, kept in a file so that it outlives the simulator and a
// test can compare it byte for byte. The monitor flushes each change right after its answer.
class FlashMemory {
  public:
    // An empty path keeps the flash in memory only; a missing file starts as an erased flash.
    explicit FlashMemory(const std::string& path);

    // A new power-up: no sector has been erased yet in this session.
    void beginSession();
    void erase(int sector);
    bool erasedThisSession(int sector) const { return erased_[static_cast<std::size_t>(sector)]; }

    std::uint8_t at(std::uint32_t address) const { return bytes_[address]; }
    // Programming only clears bits, as on the real part; `address` + size must stay in the flash.
    void program(std::uint32_t address, const std::vector<std::uint8_t>& data);
    // Writes what changed since the last flush to the file. Erasing and programming do not, so
    // that the instrument's answer never waits for the disk.
    void flush();

  private:
    void markChanged(std::uint32_t first, std::uint32_t end);

    std::vector<std::uint8_t> bytes_;
    std::array<bool, kSectorCount> erased_{};
    std::fstream file_;
    std::string path_;
    std::uint32_t changedFirst_ = kFlashSize;  // the changed range not yet in the file
    std::uint32_t changedEnd_ = 0;
};

}  // namespace kl720::sim
