/*
 * Sets the sector boxes from a download type. The presets run first, then the two erase choices,
 * which act only under kSpecialDownload and fill in sectors the presets left alone there.
 */
#include "flashloader/download_types.h"

namespace kl720 {

namespace {

// Together the two lists name sectors 0 to 18 once each; a sector in neither would keep its old
// selection under every type.
constexpr std::array<int, 7> kAlwaysWritten = {0, 3, 4, 5, 6, 7, 8};
constexpr std::array<int, 12> kOptional = {1, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr int kDescriptorSector = 1;
constexpr int kFirstDsdSector = 9;

}  // namespace

void applyDownloadTypePresets(SectorSelection& selection, std::uint8_t downloadType) {
    for (int n : kAlwaysWritten) {
        selection.selected[static_cast<std::size_t>(n)] = true;
    }
    if (downloadType == kClientDownload || downloadType == kFactoryDownload) {
        for (int n : kOptional) {
            // Client clears these and factory sets them; with other types the block is skipped and
            // they keep their earlier values.
            selection.selected[static_cast<std::size_t>(n)] = downloadType == kFactoryDownload;
        }
    }
    const bool operatorChooses =
        downloadType != kClientDownload && downloadType != kFactoryDownload;
    selection.enabled.fill(operatorChooses);
    selection.descriptorsEnabled = operatorChooses;
    selection.applicationEnabled = operatorChooses;
}

void applyDescriptorEraseChoice(SectorSelection& selection, std::uint8_t downloadType) {
    if (downloadType == kSpecialDownload) {
        selection.selected[kDescriptorSector] = selection.descriptorsChecked;
    }
}

void applyApplicationEraseChoice(SectorSelection& selection, std::uint8_t downloadType) {
    if (downloadType == kSpecialDownload) {
        for (int n = kFirstDsdSector; n < kSectorCount; ++n) {
            selection.selected[static_cast<std::size_t>(n)] = selection.applicationChecked;
        }
    }
}

void applyTypePick(SectorSelection& selection, std::uint8_t downloadType) {
    // Under kSpecialDownload sector 2 keeps its earlier selection, since neither erase choice
    // covers it.
    applyDownloadTypePresets(selection, downloadType);
    applyDescriptorEraseChoice(selection, downloadType);
    applyApplicationEraseChoice(selection, downloadType);
}

}  // namespace kl720
