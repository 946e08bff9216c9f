#pragma once

#include <cstdint>

#include "system/file_snapshot.h"

namespace kl720 {

// A backup image: 512 groups of 16 data bytes, each group followed by the low 8 bits of the sum
// of its data bytes. Raw bytes only, no header.
inline constexpr unsigned kGroupDataBytes = 16;
inline constexpr unsigned kGroupBytes = kGroupDataBytes + 1;
inline constexpr unsigned kGroupCount = 512;
inline constexpr unsigned kImageBytes = kGroupCount * kGroupBytes;                    // 8704
inline constexpr unsigned kImageDataBytes = kImageBytes - kImageBytes / kGroupBytes;  // 8192
// A run reads an image's first 8704 bytes; a longer file's rest is no part of it.
inline constexpr FileExtent kImageExtent{kImageBytes, false};

// Follows an image byte by byte in the order it is sent and judges every 17th byte against the
// sum of the 16 before it.
class GroupCheck {
  public:
    enum class Verdict { DataByte, ChecksumMatches, ChecksumDiffers };

    Verdict take(std::uint8_t byte);

  private:
    unsigned groupPosition_ = 0;
    std::uint8_t runningSum_ = 0;
};

}  // namespace kl720
