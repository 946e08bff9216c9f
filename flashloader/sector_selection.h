#pragma once

#include <array>

#include "flashloader/sector_map.h"

namespace kl720 {

// The state of the 19 selection boxes (Chb_wr_blocN) and the two erase-save boxes
// (Chb_eff_sauv_base "Descripteurs", Chb_eff_sauv_appli "Application ou DSD"). The window
// mirrors it in its boxes and writes the operator's clicks back into it.
struct SectorSelection {
    std::array<bool, kSectorCount> selected{};
    std::array<bool, kSectorCount> enabled = allEnabled();
    bool descriptorsChecked = false;
    bool descriptorsEnabled = true;
    bool applicationChecked = false;
    bool applicationEnabled = true;

  private:
    static constexpr std::array<bool, kSectorCount> allEnabled() {
        std::array<bool, kSectorCount> all{};
        all.fill(true);
        return all;
    }
};

}  // namespace kl720
