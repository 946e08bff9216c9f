#pragma once

#include <cstdint>
#include <vector>

namespace kl720::sim {

// The instrument's own record of the loader stages it accepts. Kept apart from the PC programs'
// copies, so that a slip in either is caught on the wire.
inline constexpr std::size_t kStage1Size = 32;
inline constexpr std::size_t kStage2Size = 172;

const std::vector<std::uint8_t>& stage1Image();
const std::vector<std::uint8_t>& stage2FlashVariant();
const std::vector<std::uint8_t>& stage2BackupVariant();

// "01 A2 ff" -> {01h, A2h, FFh}; blanks and line breaks between the pairs are ignored.
std::vector<std::uint8_t> bytesFromHexText(const char* text);

}  // namespace kl720::sim
