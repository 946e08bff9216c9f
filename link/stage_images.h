#pragma once

#include <array>
#include <cstdint>

#include "system/program_profile.h"

namespace kl720 {

using Stage1Image = std::array<std::uint8_t, 32>;
using Stage2Image = std::array<std::uint8_t, 172>;

// The first loader stage, run by the ROM loader: answers 22h and takes the 172 bytes of stage 2.
extern const Stage1Image kStage1Image;

// The second stage sets up the bus and answers 55h, then loads record frames. The two variants
// differ only in SYSCON and ADDRSEL1, which select the memory map each monitor needs.
extern const Stage2Image kStage2FlashImage;
extern const Stage2Image kStage2BackupImage;

// The stage-2 image of a program's profile.
const Stage2Image& stage2ImageFor(Stage2Variant variant);

}  // namespace kl720
