/*
 * Formats what a transfer run displays and keeps the trace text, which grows by one value per byte
 * and goes whole to the panel each time.
 */
#include "backuptool/transfer_display.h"

#include <cstdio>

#include "backuptool/backup_image.h"

namespace kl720 {

namespace {

constexpr unsigned kLastGroupStart = kImageBytes - kGroupBytes;  // 8687

}  // namespace

void resetTransferDisplay(RunPanel& panel, ProgressPair& progress) {
    progress.resetGauges();
    panel.showTransferStatus("Etat inactif", kGrey);
}

std::string byteCountText(std::uint32_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%5X", static_cast<unsigned>(count));
    return text;
}

void TransferTrace::clear() {
    text_.clear();
    panel_.showTrace(text_);
}

void TransferTrace::note(unsigned position, std::uint8_t byte) {
    // With 8704 image bytes and 17 to a group, 8686 is dropped and 8687 is the first shown; it
    // takes no dash before it.
    if (position < kLastGroupStart) {
        return;
    }
    if (position > kLastGroupStart) {
        text_ += '-';
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(byte));
    text_ += digits;
    panel_.showTrace(text_);
}

}  // namespace kl720
