#pragma once

#include <QAction>
#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "form/form_table.h"

namespace kl720::form_qt {

// The widgets and menu commands of one form, by the names its table gives them.
struct QtForm {
    std::map<std::string, QWidget*, std::less<>> controls;
    std::map<std::string, QAction*, std::less<>> commands;

    // The control named `name`, as a `Widget`; throws std::out_of_range when the form has none of
    // that name and kind.
    template <typename Widget>
    Widget* get(std::string_view name) const {
        const auto found = controls.find(name);
        auto* widget = found == controls.end() ? nullptr : dynamic_cast<Widget*>(found->second);
        if (widget == nullptr) {
            throw std::out_of_range("no control " + std::string(name) + " of that kind");
        }
        return widget;
    }
    QAction* command(std::string_view name) const;
};

// Gives the main window the table's caption, font and background, then builds every control of
// the table at its place, with its look, the menu and the keyboard focus order.
QtForm buildForm(QMainWindow& window, const form::FormTable& table);

}  // namespace kl720::form_qt
