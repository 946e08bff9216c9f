/*
 * Checks admitRecord, which decides from a record's load address, its type and the panel's
 * selection whether the record is sent, and which paints the row of the sector that the address
 * falls into. The table pairs both results for data, page and end records inside and beyond the
 * flash. Two further tests cover page 0, whose four sectors are judged together, and the
 * repainting of a row by a later record. Each test starts with a new panel, so no colour carries
 * over.
 */
#include "flashloader/record_filter.h"

#include <gtest/gtest.h>

#include "doubles/recording_flash_panel.h"
#include "link/record_frame.h"

namespace kl720 {
namespace {

struct FilterCase {
    const char* name;
    std::uint32_t loadAddress;
    std::uint8_t recordType;
    bool sectorSelected;  // of the sector the address falls into, if any
    bool sent;
    int paintedSector;  // -1: no row changes
    Colour rowColour;
};

class RecordFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(RecordFilter, SendsOnlySelectedSectorsAndPaintsTheirRows) {
    const FilterCase& c = GetParam();
    test::RecordingFlashPanel panel;
    // All other sectors get the opposite setting, so a filter that looked at the wrong sector
    // would give the wrong answer. An address beyond the flash has no sector to set back, and the
    // opposite setting then holds for the whole panel.
    panel.selectAll(!c.sectorSelected);
    if (const auto sector = sectorOf(c.loadAddress)) {
        panel.selected[static_cast<std::size_t>(*sector)] = c.sectorSelected;
    }
    EXPECT_EQ(admitRecord(c.loadAddress, c.recordType, panel), c.sent);
    // Every row is checked, not just the painted one, so a stray repaint shows. With -1 no row
    // matches and all of them must keep the button face colour.
    for (int n = 0; n < kSectorCount; ++n) {
        const auto& row = panel.rows[static_cast<std::size_t>(n)];
        if (n == c.paintedSector) {
            EXPECT_EQ(row.colour, c.rowColour) << n;
        } else {
            EXPECT_EQ(row.colour, kButtonFace) << n;
        }
    }
}

// Sending and painting can differ. The page 0 entry is sent because of sectors 1 to 3, yet row 0
// turns light blue because sector 0 itself is not selected.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordFilter,
    testing::Values(
        FilterCase{"DataSelected", 0x08000, kDataRecord, true, true, 3, kLightRed},
        FilterCase{"DataNotSelected", 0x08000, kDataRecord, false, false, 3, kLightBlue},
        FilterCase{"LastOfSector1", 0x05FFF, kDataRecord, true, true, 1, kLightRed},
        FilterCase{"LastSectorNotSelected", 0xFFFF0, kDataRecord, false, false, 18, kLightBlue},
        // a page record is judged by the first address of its page
        FilterCase{"PageRecordSelected", 0x10000, kExtendedSegmentRecord, true, true, 4, kLightRed},
        // sector 0 is not selected, but sectors 1 to 3 of page 0 are
        FilterCase{"PageZeroThroughItsOtherSectors", 0x00000, kExtendedLinearRecord, false, true, 0,
                   kLightBlue},
        FilterCase{"PageNotSelected", 0x30000, kExtendedSegmentRecord, false, false, 6, kLightBlue},
        // the end of file is always sent, and still paints its row
        FilterCase{"EndOfFileNotSelected", 0x00000, kEndOfFileRecord, false, true, 0, kLightBlue},
        FilterCase{"EndOfFileSelected", 0x60000, kEndOfFileRecord, true, true, 9, kLightRed},
        // beyond the flash: nothing painted, nothing sent but the end of file
        FilterCase{"DataBeyondFlash", 0x100000, kDataRecord, true, false, -1, kButtonFace},
        FilterCase{"PageBeyondFlash", 0x1F0000, kExtendedSegmentRecord, true, false, -1,
                   kButtonFace},
        FilterCase{"EndOfFileBeyondFlash", 0x100000, kEndOfFileRecord, false, true, -1,
                   kButtonFace}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(RecordFilterPages, PageZeroIsSentWhenAnyOfItsFourSectorsIsSelected) {
    // -1 selects nothing and 4 is the first sector outside page 0; both must keep the page record
    // back. With sector 2 alone the record is sent, while row 0 stays light blue.
    for (int selectedSector = -1; selectedSector < 5; ++selectedSector) {
        test::RecordingFlashPanel panel;
        panel.selectAll(false);
        if (selectedSector >= 0) {
            panel.selected[static_cast<std::size_t>(selectedSector)] = true;
        }
        const bool expected = selectedSector >= 0 && selectedSector <= 3;
        EXPECT_EQ(admitRecord(0x00000, kExtendedSegmentRecord, panel), expected) << selectedSector;
        EXPECT_EQ(panel.rows[0].colour, selectedSector == 0 ? kLightRed : kLightBlue);
    }
}

TEST(RecordFilterColours, ALaterRecordRepaintsTheRow) {
    test::RecordingFlashPanel panel;
    panel.selected[5] = false;
    // 20000h and 2FFF0h both lie in sector 5, so the second call must overwrite the colour left by
    // the first.
    EXPECT_FALSE(admitRecord(0x20000, kDataRecord, panel));
    EXPECT_EQ(panel.rows[5].colour, kLightBlue);
    panel.selected[5] = true;  // the box is read again for every record
    EXPECT_TRUE(admitRecord(0x2FFF0, kDataRecord, panel));
    EXPECT_EQ(panel.rows[5].colour, kLightRed);
}

}  // namespace
}  // namespace kl720
