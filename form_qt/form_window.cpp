/*
 * Joins a form's table-built widgets to its logic in both directions. Signals from buttons, check
 * boxes, selectors and menu commands reach the logic under the control's table name, and the logic
 * changes the window through the view methods, which look widgets up by the same names. The
 * constructor builds the widgets first, then the logic, then the connections, and only then runs
 * FormCreate, which can therefore already use the whole view.
 */
#include "form_qt/form_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "form_qt/file_dialog.h"
#include "form_qt/form_controls.h"
#include "form_qt/selectors.h"
#include "form_qt/text_conversion.h"
#include "form_qt/window_frame.h"

namespace kl720::form_qt {

// The window keeps a reference to the program's table, not a copy, so `program` must outlive it.
QtFormWindow::QtFormWindow(MessageBoxes& boxes, const form::FormProgram& program)
    : table_(program.table),
      outerSize_(program.profile.outerWidth, program.profile.outerHeight),
      widgets_(buildForm(*this, program.table)),
      thread_(*this, boxes, widgets_),
      logic_(program.makeLogic(*this, thread_, boxes)) {
    connectEvents();
    logic_->FormCreate();
}

void QtFormWindow::connectEvents() {
    for (const form::Control& control : table_.controls) {
        const std::string name = control.name;
        // Throws std::out_of_range if the builder made no widget for a table entry. Kinds that
        // match none of the casts below, such as labels, simply get no connection.
        QWidget* widget = widgets_.get<QWidget>(name);
        if (auto* button = dynamic_cast<QPushButton*>(widget)) {
            connect(button, &QPushButton::clicked, this, [this, name] { logic_->clicked(name); });
        } else if (auto* box = dynamic_cast<QCheckBox*>(widget)) {
            // `clicked` rather than `toggled`: setChecked in showCheck emits only the latter, so
            // the logic does not hear its own changes back.
            connect(box, &QCheckBox::clicked, this,
                    [this, name](bool checked) { logic_->ticked(name, checked); });
        } else if (auto* selector = dynamic_cast<QComboBox*>(widget)) {
            // `activated` comes from the operator's picks only, never from the program's.
            connect(selector, &QComboBox::activated, this,
                    [this, name](int item) { logic_->picked(name, item); });
        }
    }
    for (const form::MenuCommand& command : table_.menu) {
        const std::string name = command.name;
        connect(widgets_.command(name), &QAction::triggered, this,
                [this, name] { logic_->clicked(name); });
    }
}

void QtFormWindow::placeWindow() {
    form_qt::placeWindow(*this, outerSize_);
}

void QtFormWindow::showText(std::string_view control, std::string_view text) {
    widgets_.get<FormLabel>(control)->showText(qtText(text));
}

void QtFormWindow::showCheck(std::string_view control, bool checked, bool enabled) {
    auto* box = widgets_.get<QCheckBox>(control);
    box->setChecked(checked);
    box->setEnabled(enabled);
}

void QtFormWindow::fillSelector(std::string_view control, const std::vector<std::string>& items) {
    auto* selector = widgets_.get<QComboBox>(control);
    // Clearing and refilling would otherwise emit index changes for states that last only until
    // the old choice is shown again.
    const QSignalBlocker quiet(selector);
    // Text and index must be read before clear(), which drops both.
    const QString shown = shownText(*selector);
    const int item = selector->currentIndex();
    selector->clear();
    for (const std::string& text : items) {
        selector->addItem(qtText(text));
    }
    // An index past the end of the new list becomes -1: with item 4 current and three new items, 4
    // < 3 fails. An empty selection is -1 already and stays so.
    form_qt::showInSelector(*selector, shown, item < selector->count() ? item : -1);
}

void QtFormWindow::showInSelector(std::string_view control, std::string_view text, int item) {
    form_qt::showInSelector(*widgets_.get<QComboBox>(control), qtText(text), item);
}

std::string QtFormWindow::selectorText(std::string_view control) const {
    return shownText(*widgets_.get<QComboBox>(control)).toStdString();
}

std::optional<std::string> QtFormWindow::chooseFile(const form::FileChoice& choice,
                                                    const std::string& currentPath) {
    return form_qt::chooseFile(this, choice, currentPath);
}

void QtFormWindow::closeEvent(QCloseEvent* event) {
    logic_->FormClose();
    event->accept();
}

void QtFormWindow::showEvent(QShowEvent* event) {
    // A zero timer runs on a later pass of the event loop, and with `this` as context it is
    // dropped if the window goes first.
    QMainWindow::showEvent(event);
    // The frame around the client area is known once the window is on the screen.
    QTimer::singleShot(0, this, [this] { placeWindow(); });
}

void QtFormWindow::keyPressEvent(QKeyEvent* event) {
    // Enter that the focused control leaves unused presses the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (const form::Control& control : table_.controls) {
            if (control.defaultButton) {
                // click() takes the same path as the mouse, through the connection to the logic,
                // and does nothing while the button is disabled. The first control marked as
                // default wins.
                widgets_.get<QPushButton>(control.name)->click();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace kl720::form_qt
