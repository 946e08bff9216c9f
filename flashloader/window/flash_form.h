#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <array>

#include "flashloader/sector_map.h"
#include "form_qt/form_controls.h"
#include "form_qt/form_builder.h"

namespace kl720::form_qt {

// The controls of the flash terminal's window, under the names the form gives them.
struct FlashForm {
    FormLabel* Lb_Titre_boot;
    FormLabel* Lb_etat_boot;
    QProgressBar* Gauge1;
    FormLabel* Label1;
    FormLabel* Lb_Titre_flash;
    FormLabel* Lb_etat_flash;
    QProgressBar* Gauge2;
    FormLabel* Lb_adresse_ecrit;
    FormLabel* Label2;
    QToolButton* SpeedButton1;
    QFrame* Panel1;
    QComboBox* Vitesse;
    QComboBox* Port;
    QLabel* Image1;
    QPushButton* Button1;
    QFrame* Panel2;
    FormLabel* Lb_type_appli;
    QComboBox* ComboB_choix_appli;
    FormLabel* Lb_choix_eff_sauv;
    QCheckBox* Chb_eff_sauv_base;
    QCheckBox* Chb_eff_sauv_appli;
    QGroupBox* Group_Flash;
    // Sector n's row: role caption Label(n + 3), selection box, address caption, state label.
    std::array<FormLabel*, kSectorCount> roleCaption;
    std::array<QCheckBox*, kSectorCount> Chb_wr_bloc;
    std::array<FormLabel*, kSectorCount> Lb_adr_bloc;
    std::array<FormLabel*, kSectorCount> Lb_etat_bloc;
    QAction* Fichier1;
    QAction* Fichier2;
    QAction* exit1;
};

// The controls of a window built from flashFormTable(), by name.
FlashForm flashFormOf(const QtForm& built);

}  // namespace kl720::form_qt
