#include "backuptool/image_check.h"

#include "backuptool/backup_image.h"

namespace kl720 {

bool holdsSoundImage(ImageFileReader& image) {
    GroupCheck check;
    for (unsigned position = 0; position < kImageBytes; ++position) {
        const auto byte = image.nextByte();
        if (!byte || check.take(*byte) == GroupCheck::Verdict::ChecksumDiffers) {
            return false;
        }
    }
    return true;
}

}  // namespace kl720
