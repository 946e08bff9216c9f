/*
 * Converts a download type's name to its number, which is its index in kDownloadTypeOptions, and
 * turns a request into the sector boxes of a flash.
 */
#include "console/request/flash_selection.h"

namespace kl720 {

std::optional<std::uint8_t> downloadTypeNamed(std::string_view name) {
    for (std::size_t type = 0; type < kDownloadTypeOptions.size(); ++type) {
        if (kDownloadTypeOptions[type] == name) {
            return static_cast<std::uint8_t>(type);
        }
    }
    return std::nullopt;
}

SectorSelection selectionFor(const ConsoleRequest& request) {
    SectorSelection selection;
    selection.descriptorsChecked = request.eraseDescriptors;
    selection.applicationChecked = request.eraseApplication;
    applyTypePick(selection, request.downloadType);
    for (int sector : request.sectors) {
        // The range test comes first because it guards the index. A sector out of range or whose
        // box is not enabled is skipped without a message.
        if (sector >= 0 && sector < kSectorCount &&
            selection.enabled[static_cast<std::size_t>(sector)]) {
            selection.selected[static_cast<std::size_t>(sector)] = true;
        }
    }
    return selection;
}

}  // namespace kl720
