/*
 * Turns a run's progress into changes queued for the window's labels, gauges and selectors. Each
 * call captures its values and posts them, so the calling thread does not change a control itself.
 * Statuses ask for every state to be painted, the others only for the newest.
 */
#include "windows_common/qt_run_panel.h"

#include <algorithm>

namespace kl720::gui {

namespace {

// A gauge repaints itself at once for each new percentage; here it waits for the window's next
// paint like every other control.
void setGaugeValue(QProgressBar& gauge, int percent) {
    // With updates off, setValue cannot paint at once; switching them on again asks for an
    // ordinary paint.
    gauge.setUpdatesEnabled(false);
    gauge.setValue(percent);
    gauge.setUpdatesEnabled(true);
}

}  // namespace

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void QtRunPanel::showStatus(FormLabel& label, std::string_view text, Colour background) {
    // The text is converted before posting, because the view's characters may be gone when the
    // change is carried out.
    display_.post(label, Painting::EveryState, [&label, shown = toQString(text), background] {
        label.showText(shown);
        label.showBackground(background);
    });
}

void QtRunPanel::showBootStatus(std::string_view text, Colour background) {
    showStatus(*controls_.bootStatus, text, background);
}

void QtRunPanel::showTransferStatus(std::string_view text, Colour background) {
    showStatus(*controls_.transferStatus, text, background);
}

void QtRunPanel::showGauge(Gauge gauge, int percent) {
    QProgressBar& bar = gauge == Gauge::Loading ? *controls_.gauge1 : *controls_.gauge2;
    // A percentage of 104 is shown as 100, and -3 as 0.
    display_.post(bar, Painting::Newest,
                  [&bar, percent = std::clamp(percent, 0, 100)] { setGaugeValue(bar, percent); });
}

void QtRunPanel::setPortSelectorEnabled(bool enabled) {
    QComboBox& port = *controls_.port;
    display_.post(port, Painting::Newest, [&port, enabled] { port.setEnabled(enabled); });
}

void QtRunPanel::setSpeedSelectorEnabled(bool enabled) {
    QComboBox& speed = *controls_.speed;
    display_.post(speed, Painting::Newest, [&speed, enabled] { speed.setEnabled(enabled); });
}

}  // namespace kl720::gui
