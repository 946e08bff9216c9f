#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kl720 {

inline constexpr int kSectorCount = 19;

// One flash sector as the monitor erases it, with the captions of its row in the window.
struct Sector {
    std::uint32_t end;  // exclusive
    std::string_view addressCaption;
    std::string_view roleCaption;
};

// The program flash, 00000h to FFFFFh without gaps.
inline constexpr std::array<Sector, kSectorCount> kSectors = {{
    {0x04000, "0x00000-0x003FFF:", "programme de base"},
    {0x06000, "0x04000-0x05FFF:", "descripteurs spéciaux"},
    {0x08000, "0x06000-0x07FFF:", "disponible"},
    {0x10000, "0x08000-0x0FFFF:", "programme de base"},
    {0x20000, "0x10000-0x1FFFF:", "programme de base"},
    {0x30000, "0x20000-0x2FFFF:", "programme de base"},
    {0x40000, "0x30000-0x3FFFF:", "programme application"},
    {0x50000, "0x40000-0x4FFFF:", "programme application"},
    {0x60000, "0x50000-0x5FFFF:", "programme application"},
    {0x70000, "0x60000-0x6FFFF:", "DSD sans application"},
    {0x80000, "0x70000-0x7FFFF:", "DSD sans application"},
    {0x90000, "0x80000-0x8FFFF:", "DSD sans application"},
    {0xA0000, "0x90000-0x9FFFF:", "DSD sans application"},
    {0xB0000, "0xA0000-0xAFFFF:", "DSD sans application"},
    {0xC0000, "0xB0000-0xBFFFF:", "DSD sans application"},
    {0xD0000, "0xC0000-0xCFFFF:", "DSD sans application"},
    {0xE0000, "0xD0000-0xDFFFF:", "DSD sans application"},
    {0xF0000, "0xE0000-0xEFFFF:", "DSD sans application"},
    {0x100000, "0xF0000-0xFFFFF:", "DSD sans application"},
}};

// The sector holding a flash address; none at and above 100000h.
constexpr std::optional<int> sectorOf(std::uint32_t address) {
    for (int n = 0; n < kSectorCount; ++n) {
        if (kSectors[static_cast<std::size_t>(n)].end > address) {
            return n;
        }
    }
    return std::nullopt;
}

// What the flash monitor reports for each sector: bit 7 set when it is protected, bits 0 to 6
// the sector's number. Kept by the process from one run to the next.
using ProtectionTable = std::array<std::uint8_t, kSectorCount>;

}  // namespace kl720
