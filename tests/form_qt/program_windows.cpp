/*
 * Gives tests typed access to the controls and logic of the two program windows. Each constructor
 * hands its program to QtFormWindow, then looks up the controls by name once and keeps the
 * pointers in a FlashForm or BackupForm. The other accessors go to the base window's logic on each
 * call and cast it to the type they need.
 */
#include "tests/form_qt/program_windows.h"

#include "form/backup_control_names.h"
#include "form/flash_control_names.h"
#include "form/form_program.h"

namespace kl720::form_qt::test {

namespace {

// The names given here must match the object names in the built form, and the type asked for must
// suit the field. A control added to FlashForm needs its own line here.
FlashForm flashFormOf(const QtForm& built) {
    // The braces set every pointer to null, so a field that gets no assignment below is null and
    // not indeterminate.
    FlashForm form{};
    form.Lb_Titre_boot = built.get<FormLabel>("Lb_Titre_boot");
    form.Lb_etat_boot = built.get<FormLabel>("Lb_etat_boot");
    form.Gauge1 = built.get<QProgressBar>("Gauge1");
    form.Label1 = built.get<FormLabel>("Label1");
    form.Lb_Titre_flash = built.get<FormLabel>("Lb_Titre_flash");
    form.Lb_etat_flash = built.get<FormLabel>("Lb_etat_flash");
    form.Gauge2 = built.get<QProgressBar>("Gauge2");
    form.Lb_adresse_ecrit = built.get<FormLabel>("Lb_adresse_ecrit");
    form.Label2 = built.get<FormLabel>("Label2");
    form.SpeedButton1 = built.get<QToolButton>("SpeedButton1");
    form.Panel1 = built.get<QFrame>("Panel1");
    form.Vitesse = built.get<QComboBox>("Vitesse");
    form.Port = built.get<QComboBox>("Port");
    // The picture is looked up as a plain QLabel, unlike the captions and state texts, which are
    // FormLabel.
    form.Image1 = built.get<QLabel>("Image1");
    form.Button1 = built.get<QPushButton>("Button1");
    form.Panel2 = built.get<QFrame>("Panel2");
    form.Lb_type_appli = built.get<FormLabel>("Lb_type_appli");
    form.ComboB_choix_appli = built.get<QComboBox>("ComboB_choix_appli");
    form.Lb_choix_eff_sauv = built.get<FormLabel>("Lb_choix_eff_sauv");
    form.Chb_eff_sauv_base = built.get<QCheckBox>("Chb_eff_sauv_base");
    form.Chb_eff_sauv_appli = built.get<QCheckBox>("Chb_eff_sauv_appli");
    form.Shape1 = built.get<ShapeWidget>("Shape1");
    form.Label41 = built.get<FormLabel>("Label41");
    form.Shape2 = built.get<ShapeWidget>("Shape2");
    form.Label42 = built.get<FormLabel>("Label42");
    form.Shape3 = built.get<ShapeWidget>("Shape3");
    form.Label43 = built.get<FormLabel>("Label43");
    form.Group_Flash = built.get<QGroupBox>("Group_Flash");
    form.Lb_Chb_bloc = built.get<FormLabel>("Lb_Chb_bloc");
    form.Lb_titre_bloc = built.get<FormLabel>("Lb_titre_bloc");
    // Sectors count from 0 in both the names and the arrays, so n = 0 fills slot 0 of all four
    // arrays. The name helpers take the int, while the arrays are indexed with the unsigned i.
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        form.roleCaption[i] = built.get<FormLabel>(form::flash_controls::roleCaptionName(n));
        form.Chb_wr_bloc[i] = built.get<QCheckBox>(form::flash_controls::sectorBoxName(n));
        form.Lb_adr_bloc[i] = built.get<FormLabel>(form::flash_controls::sectorAddressName(n));
        form.Lb_etat_bloc[i] = built.get<FormLabel>(form::flash_controls::sectorStateName(n));
    }
    // Menu commands are QActions and not widgets, so they come from command() instead of get().
    form.Fichier1 = built.command("Fichier1");
    form.Fichier2 = built.command("Fichier2");
    form.exit1 = built.command("exit1");
    return form;
}

// Works as flashFormOf does, for the backup window. Several names, such as Gauge1 and Label1,
// occur in both forms, so the lookup must be given the widgets of the right window.
BackupForm backupFormOf(const QtForm& built) {
    BackupForm form{};
    form.Lb_Titre_boot = built.get<FormLabel>("Lb_Titre_boot");
    form.Lb_etat_boot = built.get<FormLabel>("Lb_etat_boot");
    form.Lb_Titre_flash = built.get<FormLabel>("Lb_Titre_flash");
    form.Lb_etat_flash = built.get<FormLabel>("Lb_etat_flash");
    form.Gauge2 = built.get<QProgressBar>("Gauge2");
    form.Label1 = built.get<FormLabel>("Label1");
    form.Label2 = built.get<FormLabel>("Label2");
    form.Gauge1 = built.get<QProgressBar>("Gauge1");
    form.Lb_adresse_ecrit0 = built.get<FormLabel>("Lb_adresse_ecrit0");
    form.SpeedButton1 = built.get<QToolButton>("SpeedButton1");
    form.Lb_Titre_Fichier = built.get<FormLabel>("Lb_Titre_Fichier");
    form.Lb_Titr_Mod_Empl = built.get<FormLabel>("Lb_Titr_Mod_Empl");
    for (int n = 1; n <= form::backup_controls::kGuideLines; ++n) {
        form.Lb_Mod_Empl[static_cast<std::size_t>(n - 1)] =
            built.get<FormLabel>(form::backup_controls::guideLineName(n));
    }
    form.Panel1 = built.get<QFrame>("Panel1");
    form.Image1 = built.get<QLabel>("Image1");
    form.Vitesse = built.get<QComboBox>("Vitesse");
    form.Port = built.get<QComboBox>("Port");
    form.Button2 = built.get<QPushButton>("Button2");
    form.Button1 = built.get<QPushButton>("Button1");
    form.Edit1 = built.get<QLineEdit>("Edit1");
    form.Fichier1 = built.command("Fichier1");
    form.restitution1 = built.command("restitution1");
    form.Fichier2 = built.command("Fichier2");
    form.exit1 = built.command("exit1");
    return form;
}

}  // namespace

// The base class is constructed before form_, so widgets() can already be asked for the controls
// when flashFormOf runs.
FlashWindow::FlashWindow(MessageBoxes& boxes)
    : QtFormWindow(boxes, form::flashTerminalProgram()), form_(flashFormOf(widgets())) {}

// Hides the base's logic() under the same name, so the call inside must be qualified or it would
// call itself. The cast is to a reference, so logic of another type throws std::bad_cast instead
// of giving a null result.
form::FlashFormLogic& FlashWindow::logic() {
    return dynamic_cast<form::FlashFormLogic&>(QtFormWindow::logic());
}

// Casts only to ServiceForm, the type through which both windows reach their port. The qualified
// call picks the base's logic(), because the one declared in this class is not const and could not
// be called here.
const SerialPort& FlashWindow::port() const {
    return dynamic_cast<const form::ServiceForm&>(QtFormWindow::logic()).port();
}

const std::string& FlashWindow::applicationFile() const {
    return dynamic_cast<const form::FlashFormLogic&>(QtFormWindow::logic()).applicationFile();
}

// Same order as in FlashWindow: the base takes the backup program first, then the controls are
// looked up in its widgets.
BackupWindow::BackupWindow(MessageBoxes& boxes)
    : QtFormWindow(boxes, form::backupToolProgram()), form_(backupFormOf(widgets())) {}

const SerialPort& BackupWindow::port() const {
    return dynamic_cast<const form::ServiceForm&>(QtFormWindow::logic()).port();
}

// Needs the full BackupFormLogic type, since the file name is asked of that class and not of
// ServiceForm. As with the other casts, a mismatch throws.
const std::string& BackupWindow::backupFile() const {
    return dynamic_cast<const form::BackupFormLogic&>(QtFormWindow::logic()).backupFile();
}

}  // namespace kl720::form_qt::test
