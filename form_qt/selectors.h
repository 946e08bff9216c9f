#pragma once

#include <QComboBox>
#include <QString>

namespace kl720::form_qt {

// Shows `text` in a pick-only list: the item `item`, or, with no item (-1), the text alone. The
// selection is the program's, so it fires no pick handler.
void showInSelector(QComboBox& selector, const QString& text, int item);
// The text a pick-only list shows.
QString shownText(const QComboBox& selector);

}  // namespace kl720::form_qt
