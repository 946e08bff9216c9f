/*
 * Checks the texts and gauges a transfer shows, against a panel that records what it is told: the
 * byte count's format, the trace of the image's last group, and what a reset clears and what it
 * leaves alone.
 */
#include "backuptool/transfer_display.h"

#include <gtest/gtest.h>

#include "backuptool/backup_image.h"
#include "doubles/recording_transfer_panel.h"

namespace kl720 {
namespace {

// Shorter numbers are padded with spaces to five characters: 0xABC has three digits, so two spaces
// come first.
TEST(ByteCountText, IsUpperCaseHexadecimalRightAlignedInFive) {
    EXPECT_EQ(byteCountText(kImageDataBytes), " 2000");
    EXPECT_EQ(byteCountText(0xABC), "  ABC");
    EXPECT_EQ(byteCountText(0), "    0");
}

TEST(TransferTrace, ShowsTheLastGroupOnlyAsTwoDigitValuesJoinedByDashes) {
    test::RecordingTransferPanel panel;
    TransferTrace trace(panel);
    trace.clear();
    const unsigned lastGroup = kImageBytes - kGroupBytes;
    for (unsigned position = 0; position < lastGroup; ++position) {
        // None of these bytes may show, as they all lie before the last group.
        trace.note(position, 0xEE);
    }
    EXPECT_EQ(panel.trace, "");
    for (unsigned i = 0; i < 16; ++i) {
        trace.note(lastGroup + i, static_cast<std::uint8_t>(i + 1));
    }
    // The group's closing byte is shown like the sixteen before it; 0x88 is their sum, 1 to 16
    // making 136.
    trace.note(kImageBytes - 1, 0x88);
    EXPECT_EQ(panel.trace, "01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10-88");

    trace.clear();
    EXPECT_EQ(panel.trace, "");
}

TEST(ResetTransferDisplay, LeavesBothGaugesAndTheCounterAtZero) {
    test::RecordingTransferPanel panel;
    ProgressPair progress(panel);
    progress.setTotal(10);
    // Seven steps out of ten move both gauges off zero, so the zeros checked below come from the
    // reset.
    for (int i = 0; i < 7; ++i) {
        progress.advanceBootProgress();
        progress.advanceFlashProgress();
    }
    panel.showTransferStatus(" Sauvegarde en cours ", kLightYellow);
    panel.showBootStatus(" Opération terminée ", kGrey);
    panel.showByteCount(" 2000");

    resetTransferDisplay(panel, progress);

    EXPECT_EQ(panel.gauge1, 0);
    EXPECT_EQ(panel.gauge2, 0);
    EXPECT_EQ(progress.counter(), 0u);
    EXPECT_EQ(panel.transfer.text, "Etat inactif");
    EXPECT_EQ(panel.transfer.colour, kGrey);
    // The reset touches neither the boot status nor the byte count text; the counter it clears is
    // the one in ProgressPair.
    EXPECT_EQ(panel.boot.text, " Opération terminée ");
    EXPECT_EQ(panel.byteCount, " 2000");
}

}  // namespace
}  // namespace kl720
