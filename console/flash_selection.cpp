/*
 * Translates a download type's name into its number, and a request's erase options into the
 * sectors selected for a flash.
 */
#include "console/flash_selection.h"

namespace kl720 {

// The number is the name's position in kDownloadTypeNames, so reordering that table changes the
// types. The match is exact, case included.
std::optional<std::uint8_t> downloadTypeNamed(std::string_view name) {
    for (std::size_t type = 0; type < kDownloadTypeNames.size(); ++type) {
        if (kDownloadTypeNames[type] == name) {
            return static_cast<std::uint8_t>(type);
        }
    }
    return std::nullopt;
}

SectorSelection selectionFor(const ConsoleRequest& request) {
    SectorSelection selection;
    applyDownloadTypePresets(selection, request.downloadType);
    if (request.eraseDescriptors) {
        selection.descriptorsChecked = true;
        applyDescriptorEraseChoice(selection, request.downloadType);
    }
    if (request.eraseApplication) {
        selection.applicationChecked = true;
        applyApplicationEraseChoice(selection, request.downloadType);
    }
    // Comes last, so that `enabled` is read as the presets and erase choices left it. A sector out
    // of range or not enabled is passed over without a report; the range is tested before the
    // cast, which would turn -1 into a huge index.
    for (int sector : request.sectors) {
        if (sector >= 0 && sector < kSectorCount &&
            selection.enabled[static_cast<std::size_t>(sector)]) {
            selection.selected[static_cast<std::size_t>(sector)] = true;
        }
    }
    return selection;
}

}  // namespace kl720
