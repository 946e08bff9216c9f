#pragma once

#include <string>

#include "form/common_control_names.h"

// Every control and menu command of the backup tool's form, by the name the form gives it: the
// table, the window logic, the demo and the benchmarks name them from here.
namespace kl720::form::backup_controls {

using common_controls::Button1;  // "KL720 --> PC"
using common_controls::exit1;
using common_controls::Fichier1;
using common_controls::Fichier2;
using common_controls::Gauge1;
using common_controls::Gauge2;
using common_controls::Image1;
using common_controls::Label1;
using common_controls::Label2;
using common_controls::Lb_etat_boot;
using common_controls::Lb_etat_flash;
using common_controls::Lb_Titre_boot;
using common_controls::Lb_Titre_flash;
using common_controls::Panel1;
using common_controls::Port;
using common_controls::SpeedButton1;
using common_controls::Vitesse;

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
