#include "flashloader/window/qt_flash_panel.h"

#include "windows_common/gui_thread.h"

namespace kl720::gui {

QtFlashPanel::QtFlashPanel(const FlashForm& form)
    : QtRunPanel({form.Lb_etat_boot, form.Lb_etat_flash, form.Gauge1, form.Gauge2, form.Port,
                  form.Vitesse}),
      form_(form) {}

void QtFlashPanel::showAddress(std::string_view text, bool repaintNow) {
    const QString shown = toQString(text);
    onGuiThread([&] {
        form_.Lb_adresse_ecrit->showText(shown);
        if (repaintNow) {
            form_.Lb_adresse_ecrit->repaint();
        }
    });
}

void QtFlashPanel::showSectorState(int sector, std::string_view text, Colour background) {
    showStatus(*form_.Lb_etat_bloc.at(static_cast<std::size_t>(sector)), text, background);
}

void QtFlashPanel::showRowColour(int sector, Colour background, bool repaintNow) {
    FormLabel* caption = form_.roleCaption.at(static_cast<std::size_t>(sector));
    onGuiThread([&] {
        caption->showBackground(background);
        if (repaintNow) {
            caption->repaint();
        }
    });
}

bool QtFlashPanel::sectorSelected(int sector) {
    QCheckBox* box = form_.Chb_wr_bloc.at(static_cast<std::size_t>(sector));
    return onGuiThread([&] { return box->isChecked(); });
}

}  // namespace kl720::gui
