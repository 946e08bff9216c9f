#pragma once

#include <QComboBox>

#include "display/line_selectors.h"

namespace kl720::gui {

// The Port and Vitesse selectors of a window. A selection made here is the program's, so it
// fires no pick handler (those listen to the operator's picks only). Callable from any thread.
class QtLineSelectors : public LineSelectors {
  public:
    QtLineSelectors(QComboBox& port, QComboBox& speed) : port_(port), speed_(speed) {}

    void showPort(std::string_view text, int item) override;
    void showSpeed(std::string_view text, int item) override;
    std::string portText() const override;
    std::string speedText() const override;

  private:
    QComboBox& port_;
    QComboBox& speed_;
};

// Shows `text` in a pick-only list: the item `item`, or, with no item (-1), the text alone.
void showInSelector(QComboBox& selector, const QString& text, int item);
// The text a pick-only list shows.
QString shownText(const QComboBox& selector);

}  // namespace kl720::gui
