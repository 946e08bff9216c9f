/*
 * Turns a window's final state into printable lines by looking up its controls by name. Both
 * outcome functions share the helpers for labels and gauges; the flash one adds a line per sector,
 * the backup one the edit field and the file its logic remembers. They only read, so the window
 * stays as the run left it for the picture.
 */
#include "demo_driver/window_outcome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include "flashloader/sector_map.h"
#include "form/backup_control_names.h"
#include "form/flash_control_names.h"
#include "form/service_form.h"
#include "form_qt/form_controls.h"
#include "form_qt/text_conversion.h"

namespace kl720::form_qt {

namespace {

QString labelText(const QtForm& form, std::string_view name) {
    return form.get<FormLabel>(name)->text();
}

// The control's name, then its text between quotes.
QString labelLine(const QtForm& form, const char* name) {
    // Both strings go into one arg call, so a "%1" inside the label's text is not taken for a
    // place marker.
    return QStringLiteral("%1: \"%2\"").arg(QString::fromLatin1(name), labelText(form, name));
}

// The gauge's name, then its percentage.
QString gaugeLine(const QtForm& form, const char* name) {
    // The last % has no digit after it, so it prints as it stands.
    return QStringLiteral("%1: %2 %")
        .arg(QString::fromLatin1(name))
        .arg(form.get<QProgressBar>(name)->value());
}

}  // namespace

QStringList flashOutcomeOf(const QtFormWindow& window) {
    using namespace form::flash_controls;
    const QtForm& form = window.widgets();
    QStringList lines;
    lines << labelLine(form, Lb_etat_boot) << labelLine(form, Lb_etat_flash)
          << gaugeLine(form, Gauge1) << gaugeLine(form, Gauge2)
          << labelLine(form, Lb_adresse_ecrit);
    for (int n = 0; n < kSectorCount; ++n) {
        const bool ticked = form.get<QCheckBox>(sectorBoxName(n))->isChecked();
        // The width of 2 pads the number, so that "bloc  3" and "bloc 10" line up.
        lines << QStringLiteral("bloc %1 %2 %3 \"%4\"")
                     .arg(n, 2)
                     .arg(labelText(form, sectorAddressName(n)))
                     .arg(ticked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                     .arg(labelText(form, sectorStateName(n)));
    }
    return lines;
}

QStringList backupOutcomeOf(const QtFormWindow& window) {
    using namespace form::backup_controls;
    const QtForm& form = window.widgets();
    // A window whose logic is not a ServiceForm makes this reference cast throw std::bad_cast.
    const auto& logic = dynamic_cast<const form::ServiceForm&>(window.logic());
    return {labelLine(form, Lb_etat_boot),
            labelLine(form, Lb_etat_flash),
            gaugeLine(form, Gauge1),
            gaugeLine(form, Gauge2),
            labelLine(form, Lb_adresse_ecrit0),
            QStringLiteral("%1: \"%2\"")
                .arg(QString::fromLatin1(Edit1), form.get<QLineEdit>(Edit1)->text()),
            QStringLiteral("Fichier: %1").arg(qtText(logic.rememberedFile()))};
}

}  // namespace kl720::form_qt
