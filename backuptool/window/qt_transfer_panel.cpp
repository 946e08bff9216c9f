#include "backuptool/window/qt_transfer_panel.h"

#include "windows_common/gui_thread.h"

namespace kl720::gui {

QtTransferPanel::QtTransferPanel(const BackupForm& form)
    : QtRunPanel({form.Lb_etat_boot, form.Lb_etat_flash, form.Gauge1, form.Gauge2, form.Port,
                  form.Vitesse}),
      form_(form) {}

void QtTransferPanel::showByteCount(std::string_view text) {
    const QString shown = toQString(text);
    onGuiThread([&] {
        form_.Lb_adresse_ecrit0->showText(shown);
        form_.Lb_adresse_ecrit0->repaint();
    });
}

void QtTransferPanel::showTrace(std::string_view text) {
    const QString shown = toQString(text);
    onGuiThread([&] { form_.Edit1->setText(shown); });
}

}  // namespace kl720::gui
