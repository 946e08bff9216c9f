/*
 * Carries what a run shows to the window's widgets. A posted change is bound to its widget by name
 * at once and goes into the display queue, to be applied later by applyChange. Message boxes take
 * the other route, through runBoxes_, which is given callAndWait and the queue's showNow.
 */
#include "form_qt/qt_window_thread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include "form_qt/form_controls.h"
#include "form_qt/on_gui_thread.h"
#include "form_qt/text_conversion.h"

namespace kl720::form_qt {

namespace {

// A gauge repaints itself at once for each new percentage; here it waits for the window's next
// paint like every other control.
void setGaugeValue(QProgressBar& gauge, int percent) {
    // With updates off, setValue cannot paint at once; turning them on again schedules an ordinary
    // paint.
    gauge.setUpdatesEnabled(false);
    gauge.setValue(percent);
    gauge.setUpdatesEnabled(true);
}

// The widget's type picks the branch before the kind of change is looked at. For a label, Status
// sets text and background together.
void applyChange(QWidget& control, const form::ControlChange& change) {
    using What = form::ControlChange::What;
    if (auto* label = dynamic_cast<FormLabel*>(&control)) {
        if (change.what == What::Text || change.what == What::Status) {
            label->showText(qtText(change.text));
        }
        if (change.what == What::Status || change.what == What::Background) {
            label->showBackground(change.background);
        }
    } else if (auto* gauge = dynamic_cast<QProgressBar*>(&control)) {
        setGaugeValue(*gauge, change.value);
    } else if (auto* edit = dynamic_cast<QLineEdit*>(&control)) {
        edit->setText(qtText(change.text));
    } else if (change.what == What::Enabled) {
        control.setEnabled(change.value != 0);
    }
}

}  // namespace

// display_ is declared before runBoxes_ and guard_ because both refer to it. The window owns the
// guard as its child, so nothing here deletes it.
QtWindowThread::QtWindowThread(QWidget& window, MessageBoxes& boxes, const QtForm& controls)
    : controls_(controls),
      runBoxes_(
          boxes, [this](const std::function<void()>& call) { callAndWait(call); },
          [this] { display_.showNow(); }),
      guard_(new RunGuard(window, runBoxes_, display_)) {}

void QtWindowThread::callAndWait(const std::function<void()>& call) {
    onGuiThread(call);
}

void QtWindowThread::post(std::string_view control, form::Painting painting,
                          form::ControlChange change) {
    QWidget& widget = *controls_.get<QWidget>(control);
    display_.post(widget, painting,
                  [&widget, change = std::move(change)] { applyChange(widget, change); });
}

}  // namespace kl720::form_qt
