#include "demo_driver/window_outcome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include "flashloader/sector_map.h"
#include "form/flash_form_table.h"
#include "form/service_form.h"
#include "form_qt/form_controls.h"
#include "form_qt/text_conversion.h"

namespace kl720::form_qt {

namespace {

QString labelText(const QtForm& form, std::string_view name) {
    return form.get<FormLabel>(name)->text();
}

int gaugeValue(const QtForm& form, std::string_view name) {
    return form.get<QProgressBar>(name)->value();
}

}  // namespace

QStringList flashOutcomeOf(const QtFormWindow& window) {
    const QtForm& form = window.widgets();
    QStringList lines;
    lines << QStringLiteral("Lb_etat_boot: \"%1\"").arg(labelText(form, "Lb_etat_boot"))
          << QStringLiteral("Lb_etat_flash: \"%1\"").arg(labelText(form, "Lb_etat_flash"))
          << QStringLiteral("Gauge1: %1 %").arg(gaugeValue(form, "Gauge1"))
          << QStringLiteral("Gauge2: %1 %").arg(gaugeValue(form, "Gauge2"))
          << QStringLiteral("Lb_adresse_ecrit: \"%1\"").arg(labelText(form, "Lb_adresse_ecrit"));
    for (int n = 0; n < kSectorCount; ++n) {
        const bool ticked = form.get<QCheckBox>(form::sectorBoxName(n))->isChecked();
        lines << QStringLiteral("bloc %1 %2 %3 \"%4\"")
                     .arg(n, 2)
                     .arg(labelText(form, form::sectorAddressName(n)))
                     .arg(ticked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                     .arg(labelText(form, form::sectorStateName(n)));
    }
    return lines;
}

QStringList backupOutcomeOf(const QtFormWindow& window) {
    const QtForm& form = window.widgets();
    const auto& logic = dynamic_cast<const form::ServiceForm&>(window.logic());
    return {QStringLiteral("Lb_etat_boot: \"%1\"").arg(labelText(form, "Lb_etat_boot")),
            QStringLiteral("Lb_etat_flash: \"%1\"").arg(labelText(form, "Lb_etat_flash")),
            QStringLiteral("Gauge1: %1 %").arg(gaugeValue(form, "Gauge1")),
            QStringLiteral("Gauge2: %1 %").arg(gaugeValue(form, "Gauge2")),
            QStringLiteral("Lb_adresse_ecrit0: \"%1\"").arg(labelText(form, "Lb_adresse_ecrit0")),
            QStringLiteral("Edit1: \"%1\"").arg(form.get<QLineEdit>("Edit1")->text()),
            QStringLiteral("Fichier: %1").arg(qtText(logic.rememberedFile()))};
}

}  // namespace kl720::form_qt
