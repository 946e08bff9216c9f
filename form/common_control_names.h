#pragma once

// The names both forms give to the controls that play one part in each, and by which the code
// serving both windows (the run panels, the line selectors, the files shown, the demo) finds
// them. Each form's own header (flash_control_names.h, backup_control_names.h) takes these in
// beside the names of its other controls. A name mistyped in the code does not compile; the texts
// are the form's own, which the windows, the handlers (Button1Click...) and the tests go by.
namespace kl720::form::common_controls {

// The band across the top.
inline constexpr char SpeedButton1[] = "SpeedButton1";  // the emblem: a button without action
inline constexpr char Panel1[] = "Panel1";              // the band's raised panel
inline constexpr char Image1[] = "Image1";              // the band picture
inline constexpr char Port[] = "Port";
inline constexpr char Vitesse[] = "Vitesse";
inline constexpr char Button1[] = "Button1";  // starts the form's run

// What a run shows.
inline constexpr char Lb_Titre_boot[] = "Lb_Titre_boot";
inline constexpr char Lb_etat_boot[] = "Lb_etat_boot";
inline constexpr char Lb_Titre_flash[] = "Lb_Titre_flash";
inline constexpr char Lb_etat_flash[] = "Lb_etat_flash";
inline constexpr char Gauge1[] = "Gauge1";  // the monitor's loading
inline constexpr char Gauge2[] = "Gauge2";  // the transfer
inline constexpr char Label1[] = "Label1";  // the monitor's file
inline constexpr char Label2[] = "Label2";  // the file the form remembers

// The menu's commands.
inline constexpr char Fichier1[] = "Fichier1";  // the form's run, from the menu
inline constexpr char Fichier2[] = "Fichier2";  // "sélection" of the file the form remembers
inline constexpr char exit1[] = "exit1";        // "sortie"

}  // namespace kl720::form::common_controls
