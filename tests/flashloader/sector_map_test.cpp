/*
 * Checks the sector table against the address lookup and against the captions shown for each
 * sector. The lookup is tried on both sides of sector boundaries and beyond the end of the flash.
 * The table walk then proves that the sectors follow one another without gaps up to 100000h.
 */
#include "flashloader/sector_map.h"

#include <gtest/gtest.h>

namespace kl720 {
namespace {

TEST(SectorMap, SectorBoundariesFallIntoTheRightSector) {
    // The addresses mostly come in pairs, the last of one sector and the first of the next, such
    // as 03FFFh and 04000h, where a comparison off by one would show.
    const struct {
        std::uint32_t address;
        int sector;
    } cases[] = {
        {0x00000, 0},  {0x03FFF, 0},  {0x04000, 1},  {0x05FFF, 1},  {0x06000, 2},
        {0x07FFF, 2},  {0x08000, 3},  {0x0FFFF, 3},  {0x10000, 4},  {0x7FFFF, 10},
        {0x80000, 11}, {0x8FFFF, 11}, {0x90000, 12}, {0xFFFFF, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sectorOf(c.address), c.sector) << std::hex << c.address;
    }
}

TEST(SectorMap, AddressesBeyondTheFlashHaveNoSector) {
    // 100000h is the first address past the flash, and FFFFFFFFh the largest the type can hold.
    EXPECT_FALSE(sectorOf(0x100000).has_value());
    EXPECT_FALSE(sectorOf(0xFFFFFFFF).has_value());
}

// The captions are built from the end addresses here, so that a slip in either shows.
TEST(SectorMap, AddressCaptionsMatchTheSectorBounds) {
    std::uint32_t start = 0;
    for (int n = 0; n < kSectorCount; ++n) {
        const Sector& sector = kSectors[static_cast<std::size_t>(n)];
        char caption[32];
        // A sector's end is exclusive, hence the - 1: sector 1 runs from 04000h to an end of
        // 06000h and reads "0x04000-0x05FFF:".
        std::snprintf(caption, sizeof caption, "0x%05X-0x%05X:", start, sector.end - 1);
        if (n == 0) {
            EXPECT_EQ(sector.addressCaption, "0x00000-0x003FFF:");  // the window's own spelling
        } else {
            EXPECT_EQ(sector.addressCaption, caption) << n;
        }
        // Each start is the previous end, so an end that did not grow would mean an empty or
        // overlapping sector.
        EXPECT_GT(sector.end, start);
        start = sector.end;
    }
    EXPECT_EQ(start, 0x100000u);
}

TEST(SectorMap, RoleCaptions) {
    EXPECT_EQ(kSectors[0].roleCaption, "programme de base");
    EXPECT_EQ(kSectors[1].roleCaption, "descripteurs spéciaux");
    EXPECT_EQ(kSectors[2].roleCaption, "disponible");
    for (int n : {3, 4, 5}) {
        EXPECT_EQ(kSectors[static_cast<std::size_t>(n)].roleCaption, "programme de base") << n;
    }
    for (int n : {6, 7, 8}) {
        EXPECT_EQ(kSectors[static_cast<std::size_t>(n)].roleCaption, "programme application") << n;
    }
    for (int n = 9; n < kSectorCount; ++n) {
        EXPECT_EQ(kSectors[static_cast<std::size_t>(n)].roleCaption, "DSD sans application") << n;
    }
}

}  // namespace
}  // namespace kl720
