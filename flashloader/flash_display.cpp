/*
 * Paints the per-sector labels and row colours of the flash window by walking all sectors, holding
 * no state of its own.
 */
#include "flashloader/flash_display.h"

namespace kl720 {

void resetFlashDisplay(FlashPanel& panel, ProgressPair& progress) {
    progress.resetGauges();
    panel.showTransferStatus("Etat inactif", kGrey);
    for (int n = 0; n < kSectorCount; ++n) {
        panel.showSectorState(n, kSectorUnknown, kGrey);
    }
}

void showProtectionStates(const ProtectionTable& table, FlashPanel& panel) {
    for (int n = 0; n < kSectorCount; ++n) {
        const std::uint8_t entry = table[static_cast<std::size_t>(n)];
        // The low seven bits must repeat the sector number and the top bit means protected: for
        // sector 3, 0x83 shows protected, 0x03 unprotected, and 0x04 is skipped.
        if ((entry & 0x7F) != n) {
            continue;
        }
        if (entry & 0x80) {
            panel.showSectorState(n, kSectorProtected, kWhite);
        } else {
            panel.showSectorState(n, kSectorUnprotected, kLightYellow);
        }
    }
}

void clearSectorRowColours(FlashPanel& panel) {
    for (int n = 0; n < kSectorCount; ++n) {
        panel.showRowColour(n, kButtonFace);
    }
}

}  // namespace kl720
