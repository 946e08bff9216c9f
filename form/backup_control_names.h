#pragma once

#include <string>

#include "form/common_control_names.h"

// Every control and menu command of the backup tool's form, by the name the form gives it: the
// table, the window logic, the demo and the benchmarks name them from here.
namespace kl720::form::backup_controls {

// The names both forms share: the top band, what a run shows, the menu's common commands.
using namespace common_controls;

inline constexpr char Button2[] = "Button2";                      // "PC --> KL720"
inline constexpr char restitution1[] = "restitution1";            // the restore, from the menu
inline constexpr char Lb_adresse_ecrit0[] = "Lb_adresse_ecrit0";  // the bytes transferred
inline constexpr char Lb_Titre_Fichier[] = "Lb_Titre_Fichier";
inline constexpr char Edit1[] = "Edit1";  // the hidden field that takes the trace

// The operating guide: its title and its lines Lb_Mod_Empl1 to Lb_Mod_Empl8.
inline constexpr char Lb_Titr_Mod_Empl[] = "Lb_Titr_Mod_Empl";
inline constexpr int kGuideLines = 8;
// The guide's line n, 1 to kGuideLines.
inline std::string guideLineName(int line) {
    return "Lb_Mod_Empl" + std::to_string(line);
}

}  // namespace kl720::form::backup_controls
