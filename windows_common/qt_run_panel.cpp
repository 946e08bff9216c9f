#include "windows_common/qt_run_panel.h"

#include <algorithm>

#include "windows_common/gui_thread.h"

namespace kl720::gui {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void QtRunPanel::showStatus(FormLabel& label, std::string_view text, Colour background) {
    const QString shown = toQString(text);
    onGuiThread([&] {
        label.showText(shown);
        label.showBackground(background);
        label.repaint();
    });
}

void QtRunPanel::showBootStatus(std::string_view text, Colour background) {
    showStatus(*controls_.bootStatus, text, background);
}

void QtRunPanel::showTransferStatus(std::string_view text, Colour background) {
    showStatus(*controls_.transferStatus, text, background);
}

void QtRunPanel::showGauge(Gauge gauge, int percent) {
    QProgressBar* bar = gauge == Gauge::Loading ? controls_.gauge1 : controls_.gauge2;
    onGuiThread([&] {
        bar->setValue(std::clamp(percent, 0, 100));
        bar->repaint();
    });
}

void QtRunPanel::setPortSelectorEnabled(bool enabled) {
    onGuiThread([&] { controls_.port->setEnabled(enabled); });
}

void QtRunPanel::setSpeedSelectorEnabled(bool enabled) {
    onGuiThread([&] { controls_.speed->setEnabled(enabled); });
}

}  // namespace kl720::gui
