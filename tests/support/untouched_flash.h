#pragma once

#include <cstdint>
#include <vector>

namespace kl720::test {

inline constexpr std::uint32_t kFlashBytes = 0x100000;

// What the flash holds before a run: a pattern without a single FFh, so that an erase or a
// write shows wherever it happened.
inline std::uint8_t untouchedByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(0x5A ^ (address & 0x3F));
}

inline std::vector<std::uint8_t> untouchedFlash() {
    std::vector<std::uint8_t> flash(kFlashBytes);
    for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
        flash[address] = untouchedByte(address);
    }
    return flash;
}

}  // namespace kl720::test
