#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "flashloader/sector_selection.h"
#include "system/program_profile.h"

namespace kl720 {

inline constexpr std::uint8_t kClientDownload = 0;
inline constexpr std::uint8_t kSpecialDownload = 1;
inline constexpr std::uint8_t kFactoryDownload = 2;

// Selection and enabled state of all 21 boxes from the download type. The base program and
// application sectors (0, 3 to 8) are always selected; a type out of range acts as "Spécial".
void applyDownloadTypePresets(SectorSelection& selection, std::uint8_t downloadType);

// Under "Spécial" only: "Descripteurs" decides sector 1.
void applyDescriptorEraseChoice(SectorSelection& selection, std::uint8_t downloadType);

// Under "Spécial" only: "Application ou DSD" decides sectors 9 to 18.
void applyApplicationEraseChoice(SectorSelection& selection, std::uint8_t downloadType);

// The operator's pick of `downloadType`: its presets, then, under "Spécial", what the two
// erase-save boxes say.
void applyTypePick(SectorSelection& selection, std::uint8_t downloadType);

}  // namespace kl720
