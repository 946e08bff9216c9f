#pragma once

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <array>

#include "form_qt/form_controls.h"
#include "form_qt/form_builder.h"

namespace kl720::form_qt {

// The controls of the backup tool's window, under the names the form gives them.
struct BackupForm {
    FormLabel* Lb_Titre_boot;
    FormLabel* Lb_etat_boot;
    FormLabel* Lb_Titre_flash;
    FormLabel* Lb_etat_flash;
    QProgressBar* Gauge2;
    FormLabel* Label1;
    FormLabel* Label2;
    QProgressBar* Gauge1;
    FormLabel* Lb_adresse_ecrit0;
    QToolButton* SpeedButton1;
    FormLabel* Lb_Titre_Fichier;
    FormLabel* Lb_Titr_Mod_Empl;
    std::array<FormLabel*, 8> Lb_Mod_Empl;  // Lb_Mod_Empl1 to Lb_Mod_Empl8
    QFrame* Panel1;
    QLabel* Image1;
    QComboBox* Vitesse;
    QComboBox* Port;
    QPushButton* Button2;
    QPushButton* Button1;
    QLineEdit* Edit1;
    QAction* Fichier1;
    QAction* restitution1;
    QAction* Fichier2;
    QAction* exit1;
};

// The controls of a window built from backupFormTable(), by name.
BackupForm backupFormOf(const QtForm& built);

}  // namespace kl720::form_qt
