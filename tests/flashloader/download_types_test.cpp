/*
 * Checks how a download type and the two erase-save choices change the selection of the 19
 * sectors. The tests set up a SectorSelection, apply the presets, the choices or both, and compare
 * the result as a string with one character per sector. State left by an earlier type matters:
 * Special adds to the selection it finds, so several tests apply Factory first to see what
 * remains. The boxes' enabled state is checked apart from what is selected.
 */
#include "flashloader/download_types.h"

#include <gtest/gtest.h>

#include <string>

namespace kl720 {
namespace {

// The selection as a string of 19 characters, sector 0 first: "x" selected, "." not.
std::string selectionOf(const SectorSelection& selection) {
    std::string shown;
    for (bool on : selection.selected) {
        shown += on ? 'x' : '.';
    }
    return shown;
}

// Covers the box of each sector and the two erase-save boxes, which the presets switch together.
void expectAllBoxesEnabled(const SectorSelection& selection, bool enabled) {
    for (int n = 0; n < kSectorCount; ++n) {
        EXPECT_EQ(selection.enabled[static_cast<std::size_t>(n)], enabled) << n;
    }
    EXPECT_EQ(selection.descriptorsEnabled, enabled);
    EXPECT_EQ(selection.applicationEnabled, enabled);
}

// Sector 0 first:         0123456789012345678
constexpr const char* kBaseOnly = "x..xxxxxx..........";
constexpr const char* kEverything = "xxxxxxxxxxxxxxxxxxx";

TEST(DownloadTypePresets, ClientFixesBaseAndApplicationAndDisablesEveryBox) {
    SectorSelection selection;
    // Starting full shows that Client also clears: sectors 1, 2 and 9 to 18 must go.
    selection.selected.fill(true);
    applyDownloadTypePresets(selection, kClientDownload);
    EXPECT_EQ(selectionOf(selection), kBaseOnly);
    expectAllBoxesEnabled(selection, false);
}

TEST(DownloadTypePresets, FactorySelectsEverySectorAndDisablesEveryBox) {
    SectorSelection selection;
    applyDownloadTypePresets(selection, kFactoryDownload);
    EXPECT_EQ(selectionOf(selection), kEverything);
    expectAllBoxesEnabled(selection, false);
}

TEST(DownloadTypePresets, SpecialAddsBaseAndApplicationAndKeepsTheOperatorsChoices) {
    SectorSelection selection;
    applyDownloadTypePresets(selection, kFactoryDownload);
    // Sector 4 is in the base, so Special selects it again; sector 13 is not, so it stays off.
    selection.selected[4] = false;  // cannot happen through the disabled box, but must be undone
    selection.selected[13] = false;
    applyDownloadTypePresets(selection, kSpecialDownload);
    EXPECT_EQ(selectionOf(selection), "xxxxxxxxxxxxx.xxxxx");
    expectAllBoxesEnabled(selection, true);
}

TEST(DownloadTypePresets, TypeOutOfRangeActsAsSpecialButTheEraseChoicesDoNothing) {
    SectorSelection selection;  // the window opens with every box unchecked
    applyDownloadTypePresets(selection, 5);
    EXPECT_EQ(selectionOf(selection), kBaseOnly);
    expectAllBoxesEnabled(selection, true);

    // Under Special these two checks would select sectors 1 and 9 to 18; with type 5 the selection
    // must stay as it is.
    selection.descriptorsChecked = true;
    selection.applicationChecked = true;
    applyDescriptorEraseChoice(selection, 5);
    applyApplicationEraseChoice(selection, 5);
    EXPECT_EQ(selectionOf(selection), kBaseOnly);
}

// A pick in the type selector: presets, then both erase-save choices.
void pickType(SectorSelection& selection, std::uint8_t type) {
    // The presets must come first: under Special they keep sectors left from the earlier type, and
    // the choices then set or clear sector 1 and sectors 9 to 18 by their boxes.
    applyDownloadTypePresets(selection, type);
    applyDescriptorEraseChoice(selection, type);
    applyApplicationEraseChoice(selection, type);
}

TEST(DownloadTypePick, SpecialWithDescriptorsCheckedSelectsSector1AndLeavesSector2Alone) {
    for (bool sector2 : {false, true}) {
        SectorSelection selection;
        applyDownloadTypePresets(selection, kFactoryDownload);
        selection.descriptorsChecked = true;
        selection.applicationChecked = false;
        // Neither the presets nor the choices touch sector 2 under Special, so the value set here
        // must come out unchanged. Sectors 9 to 18, left on by Factory, are cleared because the
        // application box is unchecked.
        selection.selected[2] = sector2;
        pickType(selection, kSpecialDownload);
        EXPECT_EQ(selectionOf(selection), sector2 ? "xxxxxxxxx.........." : "xx.xxxxxx..........");
        expectAllBoxesEnabled(selection, true);
    }
}

TEST(DownloadTypePick, SpecialAfterFactoryWithBothChoicesUncheckedKeepsSector2) {
    SectorSelection selection;
    pickType(selection, kFactoryDownload);
    // Unchecked choices clear sectors 1 and 9 to 18, but sector 2 stays on from Factory.
    pickType(selection, kSpecialDownload);
    EXPECT_EQ(selectionOf(selection), "x.xxxxxxx..........");
}

TEST(EraseSaveChoices, UnderSpecialTheyFollowTheirBoxes) {
    SectorSelection selection;
    pickType(selection, kSpecialDownload);
    selection.applicationChecked = true;
    applyApplicationEraseChoice(selection, kSpecialDownload);
    EXPECT_EQ(selectionOf(selection), "x..xxxxxxxxxxxxxxxx");
    selection.descriptorsChecked = true;
    applyDescriptorEraseChoice(selection, kSpecialDownload);
    EXPECT_EQ(selectionOf(selection), "xx.xxxxxxxxxxxxxxxx");
    // Unchecking clears sectors 9 to 18 again and leaves sector 1, which belongs to the other
    // choice.
    selection.applicationChecked = false;
    applyApplicationEraseChoice(selection, kSpecialDownload);
    EXPECT_EQ(selectionOf(selection), "xx.xxxxxx..........");
}

TEST(EraseSaveChoices, UnderClientOrFactoryTheyChangeNothing) {
    for (std::uint8_t type : {kClientDownload, kFactoryDownload}) {
        SectorSelection selection;
        pickType(selection, type);
        const std::string before = selectionOf(selection);
        // The boxes are set against each type's selection: checked under Client, where they would
        // add sectors, and unchecked under Factory, where they would clear some. A choice that
        // took effect would therefore show.
        selection.descriptorsChecked = type == kClientDownload;
        selection.applicationChecked = type == kClientDownload;
        applyDescriptorEraseChoice(selection, type);
        applyApplicationEraseChoice(selection, type);
        EXPECT_EQ(selectionOf(selection), before) << int(type);
    }
}

}  // namespace
}  // namespace kl720
