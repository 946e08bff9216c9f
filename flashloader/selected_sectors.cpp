/*
 * Asks the panel about each sector in turn and leaves the wording of the flags to sectorListText.
 */
#include "flashloader/selected_sectors.h"

#include <array>

#include "flashloader/sector_map.h"
#include "journal/journalled_run.h"

namespace kl720 {

std::string selectedSectorsText(FlashPanel& panel) {
    std::array<bool, kSectorCount> selected{};
    for (int n = 0; n < kSectorCount; ++n) {
        selected[static_cast<std::size_t>(n)] = panel.sectorSelected(n);
    }
    return sectorListText(selected);
}

}  // namespace kl720
