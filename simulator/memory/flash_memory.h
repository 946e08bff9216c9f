#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "simulator/memory/instrument_image_file_writer.h"

namespace kl720::sim {

inline constexpr std::uint32_t kFlashSize = 0x100000;
inline constexpr int kSectorCount = 19;

// The sector a flash address lies in, or -1 at and above 100000h.
int sectorOf(std::uint32_t address);
std::uint32_t sectorStart(int sector);
std::uint32_t sectorEnd(int sector);  // exclusive

// The instrument's 1 MiB program flash, kept in a file so that it outlives the simulator and a
// test can compare it byte for byte. The monitor hands each change over right after its answer;
// the file follows on a thread of its own.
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
    // Hands what changed since the last flush to the file's writer and returns at once. Erasing
    // and programming do not, and nothing here waits for the disk, so that no answer of the
    // instrument does either.
    void flush();
    // Flushes and returns once the file holds the flash: for a test or a person to read it.
    void settle();

  private:
    void markChanged(std::uint32_t first, std::uint32_t end);

    std::vector<std::uint8_t> bytes_;
    std::array<bool, kSectorCount> erased_{};
    std::fstream file_;
    std::string path_;
    std::uint32_t changedFirst_ = kFlashSize;  // the changed range not yet in the file
    std::uint32_t changedEnd_ = 0;
    std::unique_ptr<ImageFileWriter> writer_;  // after file_: it writes into it until destroyed
};

}  // namespace kl720::sim
