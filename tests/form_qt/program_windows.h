#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>
#include <string>

#include "flashloader/sector_map.h"
#include "form/backup_form_logic.h"
#include "form/flash_form_logic.h"
#include "form_qt/form_controls.h"
#include "form_qt/form_window.h"

namespace kl720::form_qt::test {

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
    // The legend: each square and the caption beside it.
    ShapeWidget* Shape1;
    FormLabel* Label41;
    ShapeWidget* Shape2;
    FormLabel* Label42;
    ShapeWidget* Shape3;
    FormLabel* Label43;
    QGroupBox* Group_Flash;
    FormLabel* Lb_Chb_bloc;
    FormLabel* Lb_titre_bloc;
    // Sector n's row: role caption Label(n + 3), selection box, address caption, state label.
    std::array<FormLabel*, kSectorCount> roleCaption;
    std::array<QCheckBox*, kSectorCount> Chb_wr_bloc;
    std::array<FormLabel*, kSectorCount> Lb_adr_bloc;
    std::array<FormLabel*, kSectorCount> Lb_etat_bloc;
    QAction* Fichier1;
    QAction* Fichier2;
    QAction* exit1;
};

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

// The flash terminal's window as its program makes it, with its controls and its logic typed for
// the tests.
class FlashWindow : public QtFormWindow {
  public:
    explicit FlashWindow(MessageBoxes& boxes);

    const FlashForm& form() const { return form_; }
    form::FlashFormLogic& logic();
    const SerialPort& port() const;
    const std::string& applicationFile() const;

  private:
    FlashForm form_;
};

// The backup tool's window as its program makes it, with its controls and its logic typed for
// the tests.
class BackupWindow : public QtFormWindow {
  public:
    explicit BackupWindow(MessageBoxes& boxes);

    const BackupForm& form() const { return form_; }
    const SerialPort& port() const;
    const std::string& backupFile() const;

  private:
    BackupForm form_;
};

}  // namespace kl720::form_qt::test
