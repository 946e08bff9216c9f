/*
 * Shows the port and speed in two pick-only lists and reads them back. A text that belongs to no
 * item is kept as the list's placeholder, so it can still be shown and returned. Each access runs
 * on the GUI thread.
 */
#include "windows_common/qt_line_selectors.h"

#include <QSignalBlocker>

#include "windows_common/gui_thread.h"

namespace kl720::gui {

void showInSelector(QComboBox& selector, const QString& text, int item) {
    // Changing the index would otherwise signal a pick; the block ends with this function.
    const QSignalBlocker quiet(selector);
    if (item >= 0 && item < selector.count()) {
        selector.setCurrentIndex(item);
    } else {
        selector.setCurrentIndex(-1);
    }
    // Shown while no item is selected.
    selector.setPlaceholderText(text);
}

QString shownText(const QComboBox& selector) {
    return selector.currentIndex() >= 0 ? selector.currentText() : selector.placeholderText();
}

void QtLineSelectors::showPort(std::string_view text, int item) {
    // The length is passed because a string_view need not end in a null.
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    onGuiThread([&] { showInSelector(port_, shown, item); });
}

void QtLineSelectors::showSpeed(std::string_view text, int item) {
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    onGuiThread([&] { showInSelector(speed_, shown, item); });
}

std::string QtLineSelectors::portText() const {
    return onGuiThread([&] { return shownText(port_).toStdString(); });
}

std::string QtLineSelectors::speedText() const {
    return onGuiThread([&] { return shownText(speed_).toStdString(); });
}

}  // namespace kl720::gui
