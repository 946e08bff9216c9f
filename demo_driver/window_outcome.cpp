#include "demo_driver/window_outcome.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace kl720::form_qt {

QStringList outcomeOf(const FlashWindow& window) {
    const FlashForm& form = window.form();
    QStringList lines;
    lines << QStringLiteral("Lb_etat_boot: \"%1\"").arg(form.Lb_etat_boot->text())
          << QStringLiteral("Lb_etat_flash: \"%1\"").arg(form.Lb_etat_flash->text())
          << QStringLiteral("Gauge1: %1 %").arg(form.Gauge1->value())
          << QStringLiteral("Gauge2: %1 %").arg(form.Gauge2->value())
          << QStringLiteral("Lb_adresse_ecrit: \"%1\"").arg(form.Lb_adresse_ecrit->text());
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        lines << QStringLiteral("bloc %1 %2 %3 \"%4\"")
                     .arg(n, 2)
                     .arg(form.Lb_adr_bloc[i]->text())
                     .arg(form.Chb_wr_bloc[i]->isChecked() ? QStringLiteral("[x]")
                                                           : QStringLiteral("[ ]"))
                     .arg(form.Lb_etat_bloc[i]->text());
    }
    return lines;
}

QStringList outcomeOf(const BackupWindow& window) {
    const BackupForm& form = window.form();
    return {QStringLiteral("Lb_etat_boot: \"%1\"").arg(form.Lb_etat_boot->text()),
            QStringLiteral("Lb_etat_flash: \"%1\"").arg(form.Lb_etat_flash->text()),
            QStringLiteral("Gauge1: %1 %").arg(form.Gauge1->value()),
            QStringLiteral("Gauge2: %1 %").arg(form.Gauge2->value()),
            QStringLiteral("Lb_adresse_ecrit0: \"%1\"").arg(form.Lb_adresse_ecrit0->text()),
            QStringLiteral("Edit1: \"%1\"").arg(form.Edit1->text()),
            QStringLiteral("Fichier: %1").arg(QString::fromStdString(window.backupFile()))};
}

}  // namespace kl720::form_qt
