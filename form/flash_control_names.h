#pragma once

#include <string>

#include "form/common_control_names.h"

// Every control and menu command of the flash terminal's form, by the name the form gives it:
// the table, the window logic, the demo and the benchmarks name them from here.
namespace kl720::form::flash_controls {

// The names both forms share: the top band, what a run shows, the menu's common commands.
using namespace common_controls;

inline constexpr char Lb_adresse_ecrit[] = "Lb_adresse_ecrit";  // the address being written

// The download type and the erasure of the saved data, on their panel.
inline constexpr char Panel2[] = "Panel2";
inline constexpr char Lb_type_appli[] = "Lb_type_appli";
inline constexpr char ComboB_choix_appli[] = "ComboB_choix_appli";
inline constexpr char Lb_choix_eff_sauv[] = "Lb_choix_eff_sauv";
inline constexpr char Chb_eff_sauv_base[] = "Chb_eff_sauv_base";
inline constexpr char Chb_eff_sauv_appli[] = "Chb_eff_sauv_appli";

// The legend of the rows' colours: its frame, then each square with its caption.
inline constexpr char Shape4[] = "Shape4";
inline constexpr char Shape1[] = "Shape1";
inline constexpr char Label41[] = "Label41";
inline constexpr char Shape2[] = "Shape2";
inline constexpr char Label42[] = "Label42";
inline constexpr char Shape3[] = "Shape3";
inline constexpr char Label43[] = "Label43";

// The sectors' table: its group box, its two headings, and one row per sector.
inline constexpr char Group_Flash[] = "Group_Flash";
inline constexpr char Lb_Chb_bloc[] = "Lb_Chb_bloc";
inline constexpr char Lb_titre_bloc[] = "Lb_titre_bloc";

// The names of sector n's row: the role caption Label(n + 3), the selection box, the address
// caption and the state label.
inline std::string roleCaptionName(int sector) {
    return "Label" + std::to_string(sector + 3);
}
inline std::string sectorBoxName(int sector) {
    return "Chb_wr_bloc" + std::to_string(sector);
}
inline std::string sectorAddressName(int sector) {
    return "Lb_adr_bloc" + std::to_string(sector);
}
inline std::string sectorStateName(int sector) {
    return "Lb_etat_bloc" + std::to_string(sector);
}

}  // namespace kl720::form::flash_controls
