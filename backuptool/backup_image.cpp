/*
 * Keeps an 8-bit sum that wraps, so sixteen bytes of 20h give 00h, and starts afresh after each
 * checksum byte, whatever the verdict.
 */
#include "backuptool/backup_image.h"

namespace kl720 {

GroupCheck::Verdict GroupCheck::take(std::uint8_t byte) {
    ++groupPosition_;
    if (groupPosition_ < kGroupBytes) {
        runningSum_ = static_cast<std::uint8_t>(runningSum_ + byte);
        return Verdict::DataByte;
    }
    const bool matches = byte == runningSum_;
    groupPosition_ = 0;
    runningSum_ = 0;
    return matches ? Verdict::ChecksumMatches : Verdict::ChecksumDiffers;
}

}  // namespace kl720
