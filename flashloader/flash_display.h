#pragma once

#include "display/progress_pair.h"
#include "flashloader/flash_panel.h"
#include "flashloader/sector_map.h"

namespace kl720 {

inline constexpr std::string_view kSectorUnknown = "non défini";
inline constexpr std::string_view kSectorProtected = " protégé ";
inline constexpr std::string_view kSectorUnprotected = " non protégé ";
inline constexpr std::string_view kSectorErased = " effacé ";

// The start of every run: both gauges at 0, "Etat inactif", every sector "non défini". Leaves the
// row colours, Lb_etat_boot and the address label as they are.
void resetFlashDisplay(FlashPanel& panel, ProgressPair& progress);

// Each sector whose entry carries its own number shows protected or not; any other entry leaves
// the sector's label as it is.
void showProtectionStates(const ProtectionTable& table, FlashPanel& panel);

// Every row back to button face; the rows repaint with the window's next paint.
void clearSectorRowColours(FlashPanel& panel);

}  // namespace kl720
