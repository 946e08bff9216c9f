/*
 * Runs stored bytes through the same group check as a live transfer, stopping at the first
 * checksum that differs; a short image fails before any is read.
 */
#include "backuptool/image_check.h"

#include <cstdint>

#include "backuptool/backup_image.h"

namespace kl720 {

bool holdsSoundImage(std::string_view bytes) {
    if (bytes.size() < kImageBytes) {
        return false;
    }
    GroupCheck check;
    for (unsigned position = 0; position < kImageBytes; ++position) {
        if (check.take(static_cast<std::uint8_t>(bytes[position])) ==
            GroupCheck::Verdict::ChecksumDiffers) {
            return false;
        }
    }
    return true;
}

}  // namespace kl720
