/*
 * Turns a run's text updates into display queue entries that change the widgets. Each text is
 * copied into a QString before posting, because the caller's view may end before the entry runs;
 * the widgets are captured by reference and must outlive it.
 */
#include "backuptool/window/qt_transfer_panel.h"

namespace kl720::gui {

QtTransferPanel::QtTransferPanel(const BackupForm& form, DisplayQueue& display)
    : QtRunPanel({form.Lb_etat_boot, form.Lb_etat_flash, form.Gauge1, form.Gauge2, form.Port,
                  form.Vitesse},
                 display),
      form_(form) {}

void QtTransferPanel::showByteCount(std::string_view text) {
    FormLabel& label = *form_.Lb_adresse_ecrit0;
    display().post(label, Painting::Newest,
                   [&label, shown = toQString(text)] { label.showText(shown); });
}

void QtTransferPanel::showTrace(std::string_view text) {
    QLineEdit& trace = *form_.Edit1;
    display().post(trace, Painting::Newest,
                   [&trace, shown = toQString(text)] { trace.setText(shown); });
}

}  // namespace kl720::gui
