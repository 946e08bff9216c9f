#pragma once

#include <QRect>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "display/colours.h"

namespace kl720::form_qt::test {

// One control as the form draws it. A width of 0 means the control sizes itself to its text.
struct ControlLook {
    const char* name = nullptr;
    const char* kind = nullptr;
    const char* parent = nullptr;  // "client" for the window's client area
    QRect place{};
    std::optional<std::string> text{};
    int pixels = 0;  // 0: font not checked
    bool bold = false;
    std::optional<Colour> textColour{};
    std::optional<Colour> background{};
    std::optional<Qt::Alignment> alignment{};  // a label's text across its width
};

// Every difference between the control and its look, one line each; empty when it matches.
std::vector<std::string> differences(QWidget& window, const ControlLook& look);

// The names of the controls that take the focus with the Tab key, in order, from `first`.
std::vector<std::string> focusOrder(QWidget* first);

}  // namespace kl720::form_qt::test
