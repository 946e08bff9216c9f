/*
 * Selects a combo box item without firing signals, or clears the selection and shows the text as
 * placeholder when the index is out of range.
 */
#include "form_qt/selectors.h"

#include <QSignalBlocker>

namespace kl720::form_qt {

void showInSelector(QComboBox& selector, const QString& text, int item) {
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

}  // namespace kl720::form_qt
