/*
 * Turns the run's display calls into work for the GUI thread and answers selection queries from
 * flags kept in step with the check boxes. Sector indexes go through at(), so one outside 0 to 18
 * throws.
 */
#include "flashloader/window/qt_flash_panel.h"

namespace kl720::gui {

QtFlashPanel::QtFlashPanel(const FlashForm& form, DisplayQueue& display)
    : QtRunPanel({form.Lb_etat_boot, form.Lb_etat_flash, form.Gauge1, form.Gauge2, form.Port,
                  form.Vitesse},
                 display),
      form_(form) {
    for (std::size_t i = 0; i < selected_.size(); ++i) {
        QCheckBox* box = form.Chb_wr_bloc[i];
        selected_[i] = box->isChecked();
        selectionWatch_[i] = QObject::connect(box, &QCheckBox::toggled, box,
                                              [this, i](bool checked) { selected_[i] = checked; });
    }
}

QtFlashPanel::~QtFlashPanel() {
    // The lambdas capture this but are tied to the boxes, which can outlive the panel; left
    // connected, a later toggle would write into a destroyed object.
    for (const QMetaObject::Connection& watch : selectionWatch_) {
        QObject::disconnect(watch);
    }
}

void QtFlashPanel::showAddress(std::string_view text, bool) {
    FormLabel& label = *form_.Lb_adresse_ecrit;
    // The text is copied into a QString because the job may run after the caller's view has
    // expired.
    display().post(label, Painting::Newest,
                   [&label, shown = toQString(text)] { label.showText(shown); });
}

void QtFlashPanel::showSectorState(int sector, std::string_view text, Colour background) {
    showStatus(*form_.Lb_etat_bloc.at(static_cast<std::size_t>(sector)), text, background);
}

void QtFlashPanel::showRowColour(int sector, Colour background, bool) {
    FormLabel& caption = *form_.roleCaption.at(static_cast<std::size_t>(sector));
    display().post(caption, Painting::Newest,
                   [&caption, background] { caption.showBackground(background); });
}

bool QtFlashPanel::sectorSelected(int sector) {
    return selected_.at(static_cast<std::size_t>(sector));
}

}  // namespace kl720::gui
