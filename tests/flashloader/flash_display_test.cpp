/*
 * Checks the routines that set the panel's sector states, gauges and row colours, with no port or
 * simulated instrument. Each test prepares a fresh recording panel, calls one routine and compares
 * what the panel then holds. Protection tables are indexed by sector number, one raw byte per
 * sector.
 */
#include "flashloader/flash_display.h"

#include <gtest/gtest.h>

#include "doubles/recording_flash_panel.h"

namespace kl720 {
namespace {

// Bit 7 means protected and the low bits must repeat the index. At index 5, 85h is 80h + 5 and
// shows as protected, 05h as unprotected; 86h names sector 6 and 00h names sector 0, so both leave
// the state undefined.
TEST(ShowProtectionStates, AnEntryShowsOnlyWhenItCarriesItsOwnSectorNumber) {
    const struct {
        std::uint8_t entry;
        std::string text;
        Colour colour;
    } cases[] = {
        {0x85, " protégé ", kWhite},
        {0x05, " non protégé ", kLightYellow},
        {0x86, "non défini", kGrey},
        {0x00, "non défini", kGrey},
    };
    for (const auto& c : cases) {
        test::RecordingFlashPanel panel;
        ProtectionTable table{};
        table[5] = c.entry;
        showProtectionStates(table, panel);
        EXPECT_EQ(panel.sectorStates[5].text, c.text) << int(c.entry);
        EXPECT_EQ(panel.sectorStates[5].colour, c.colour) << int(c.entry);
    }
}

TEST(ShowProtectionStates, AnAllZeroTableShowsOnlySector0) {
    test::RecordingFlashPanel panel;
    showProtectionStates(ProtectionTable{}, panel);
    // 00h at index 0 matches its own number with bit 7 clear, so even an unfilled table shows
    // sector 0 as unprotected.
    EXPECT_EQ(panel.sectorStates[0].text, " non protégé ");
    for (int n = 1; n < kSectorCount; ++n) {
        EXPECT_EQ(panel.sectorStates[static_cast<std::size_t>(n)].text, "non défini") << n;
    }
    // A single event means the other sectors were not written: their text is what a new panel
    // starts with.
    EXPECT_EQ(panel.events.size(), 1u);
}

TEST(ShowProtectionStates, AFullReportShowsEverySector) {
    test::RecordingFlashPanel panel;
    ProtectionTable table{};
    for (int n = 0; n < kSectorCount; ++n) {
        // Sector 3 gets 83h, protected; sector 4 gets 04h, unprotected.
        table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(n | (n % 3 == 0 ? 0x80 : 0));
    }
    showProtectionStates(table, panel);
    for (int n = 0; n < kSectorCount; ++n) {
        EXPECT_EQ(panel.sectorStates[static_cast<std::size_t>(n)].text,
                  n % 3 == 0 ? " protégé " : " non protégé ")
            << n;
    }
}

TEST(ResetFlashDisplay, BringsGaugesToZeroAndStatesToUnknownButKeepsRowsAndAddress) {
    test::RecordingFlashPanel panel;
    ProgressPair progress(panel);
    progress.setTotal(10);
    for (int i = 0; i < 10; ++i) {
        progress.advanceBootProgress();
    }
    // Both gauges work from the same counter and total, so the count must return to 0 before 7 of
    // 10 can read 70.
    progress.setCounter(0);
    for (int i = 0; i < 7; ++i) {
        progress.advanceFlashProgress();
    }
    ASSERT_EQ(panel.gauge1, 100);
    ASSERT_EQ(panel.gauge2, 70);
    panel.showTransferStatus(" Ecriture terminée ", kLightGreen);
    panel.showSectorState(3, " effacé ", kLightYellow);
    panel.showRowColour(3, kLightRed);
    panel.showAddress("1048560");
    panel.showBootStatus(" Opération terminée ", kGrey);

    resetFlashDisplay(panel, progress);

    EXPECT_EQ(panel.gauge1, 0);
    EXPECT_EQ(panel.gauge2, 0);
    EXPECT_EQ(progress.counter(), 0u);
    EXPECT_EQ(progress.total(), 1u);
    EXPECT_EQ(panel.transfer.text, "Etat inactif");
    EXPECT_EQ(panel.transfer.colour, kGrey);
    for (const auto& state : panel.sectorStates) {
        EXPECT_EQ(state.text, "non défini");
        EXPECT_EQ(state.colour, kGrey);
    }
    EXPECT_EQ(panel.rows[3].colour, kLightRed);
    EXPECT_EQ(panel.address, "1048560");
    EXPECT_EQ(panel.boot.text, " Opération terminée ");
}

TEST(ClearSectorRowColours, EveryRowBackToButtonFace) {
    test::RecordingFlashPanel panel;
    for (int n = 0; n < kSectorCount; ++n) {
        // No row starts in the button colour, so a row left out by the routine would show.
        panel.showRowColour(n, n % 2 ? kLightRed : kLightBlue);
    }
    clearSectorRowColours(panel);
    for (const auto& row : panel.rows) {
        EXPECT_EQ(row.colour, kButtonFace);
    }
}

}  // namespace
}  // namespace kl720
