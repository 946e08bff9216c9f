/*
 * Looks up the controls of a built window by their form names and gathers them as typed pointers,
 * so that later code needs no name lookups. The struct starts with every pointer null and is then
 * filled entry by entry; it owns none of the controls.
 */
#include "backuptool/window/backup_form.h"

#include "form/backup_form_table.h"

namespace kl720::form_qt {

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
    for (int n = 1; n <= form::kGuideLines; ++n) {
        form.Lb_Mod_Empl[static_cast<std::size_t>(n - 1)] =
            built.get<FormLabel>(form::guideLineName(n));
    }
    form.Panel1 = built.get<QFrame>("Panel1");
    form.Image1 = built.get<QLabel>("Image1");
    form.Vitesse = built.get<QComboBox>("Vitesse");
    form.Port = built.get<QComboBox>("Port");
    form.Button2 = built.get<QPushButton>("Button2");
    form.Button1 = built.get<QPushButton>("Button1");
    form.Edit1 = built.get<QLineEdit>("Edit1");
    // Menu entries are QAction objects, which are not widgets, hence command() instead of get().
    form.Fichier1 = built.command("Fichier1");
    form.restitution1 = built.command("restitution1");
    form.Fichier2 = built.command("Fichier2");
    form.exit1 = built.command("exit1");
    return form;
}

}  // namespace kl720::form_qt
