/*
 * Turns a form table into live Qt widgets. buildForm sets up the window and its menu, then walks
 * the controls in table order and hands each to makeControl, which picks the widget by kind. The
 * results go into QtForm's maps under their table names, where later controls find their parents
 * and the focus order finds its stops, so a parent has to stand before its children.
 */
#include "form_qt/form_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <stdexcept>

#include "form_qt/form_controls.h"
#include "form_qt/form_pictures.h"
#include "form_qt/text_conversion.h"
#include "form_qt/window_frame.h"

namespace kl720::form_qt {

namespace {

QFont fontOf(const form::Font& font) {
    return formFont(font.pixels, font.bold);
}

QRect rectOf(const form::Rect& place) {
    return {place.left, place.top, place.width, place.height};
}

// Left leaves the switch for the final return, so a value outside the enum is also aligned left.
// Each result includes AlignTop, so the text starts at the top edge.
Qt::Alignment alignmentOf(form::Align align) {
    switch (align) {
        case form::Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case form::Align::Centre:
            return Qt::AlignHCenter | Qt::AlignTop;
        case form::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

QStringList itemsOf(const form::Control& control) {
    QStringList items;
    for (const std::string& item : control.items) {
        items.push_back(qtText(item));
    }
    return items;
}

// Only a FixedSize label passes on a width and height; the other two give a corner and size
// themselves. With Anchor::Right, a place.left of 300 means that the text ends at x = 300, not
// that it starts there.
FormLabel* makeLabel(QWidget* parent, const form::Control& c) {
    const QFont font = fontOf(c.font);
    FormLabel* label = nullptr;
    switch (c.anchor) {
        case form::Anchor::FixedSize:
            label = new FormLabel(parent, c.name.c_str(), {c.place.left, c.place.top},
                                  qtText(c.text), font, c.textColour, Anchor::FixedSize,
                                  QSize(c.place.width, c.place.height));
            break;
        case form::Anchor::Right:
            label = new FormLabel(parent, c.name.c_str(), {c.place.left, c.place.top},
                                  qtText(c.text), font, c.textColour, Anchor::Right);
            break;
        case form::Anchor::Left:
            label = new FormLabel(parent, c.name.c_str(), {c.place.left, c.place.top},
                                  qtText(c.text), font, c.textColour);
            break;
    }
    label->setAlignment(alignmentOf(c.align));
    label->setWordWrap(c.wordWrap);
    if (c.background) {
        label->showBackground(*c.background);
    }
    return label;
}

// The starting text goes in as a placeholder and not as an item, so the operator cannot pick it
// from the list.
QComboBox* makeSelector(QWidget* parent, const form::Control& c) {
    QComboBox* selector =
        c.kind == form::Kind::LineSelector
            ? addLineSelector(parent, c.name.c_str(), rectOf(c.place), itemsOf(c), fontOf(c.font))
            : addSelector(parent, c.name.c_str(), rectOf(c.place), itemsOf(c), fontOf(c.font));
    if (!c.text.empty()) {
        // Shown while no item is picked.
        selector->setPlaceholderText(qtText(c.text));
    }
    return selector;
}

// The switch has no default, so a compiler can warn about a kind that was left out; the throw
// after it catches a value that matches no case. Only Picture needs the whole table, for its
// banner text.
QWidget* makeControl(QWidget* parent, const form::Control& c, const form::FormTable& table) {
    const QRect place = rectOf(c.place);
    switch (c.kind) {
        case form::Kind::Label:
            return makeLabel(parent, c);
        case form::Kind::Gauge:
            return addGauge(parent, c.name.c_str(), place);
        case form::Kind::CheckBox:
            return addCheckBox(parent, c.name.c_str(), place, qtText(c.text), fontOf(c.font),
                               c.textColour);
        case form::Kind::Selector:
        case form::Kind::LineSelector:
            return makeSelector(parent, c);
        case form::Kind::Button: {
            QPushButton* button =
                addButton(parent, c.name.c_str(), place, qtText(c.text), fontOf(c.font));
            button->setDefault(c.defaultButton);
            return button;
        }
        case form::Kind::PictureButton:
            return addPictureButton(parent, c.name.c_str(), place, drawEmblem());
        case form::Kind::Picture:
            return addPicture(parent, c.name.c_str(), place, drawBanner(qtText(table.bannerText)));
        case form::Kind::GroupBox: {
            QGroupBox* group = addGroupBox(parent, c.name.c_str(), place, fontOf(c.font));
            setTextColour(group, c.textColour);
            return group;
        }
        case form::Kind::Panel:
            return addPanel(parent, c.name.c_str(), place);
        case form::Kind::Shape:
            return new ShapeWidget(parent, c.name.c_str(), place, c.outline, c.background);
        case form::Kind::HiddenEdit: {
            // The parent owns the edit through Qt, so nothing here deletes it.
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(qtText(c.name));
            edit->setGeometry(place);
            // Qt shows child widgets together with their window unless they were hidden
            // explicitly, so without this call the field would appear.
            edit->hide();
            return edit;
        }
    }
    throw std::logic_error("a control of no known kind: " + c.name);
}

void buildMenu(QMainWindow& window, const form::FormTable& table, QtForm& built) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's own menu font, not the window's bold one.
    QFont menuFont = QApplication::font();
    menuFont.setBold(false);
    bar->setFont(menuFont);
    QMenu* menu = bar->addMenu(qtText(table.menuTitle));
    menu->setFont(menuFont);
    for (const form::MenuCommand& command : table.menu) {
        QAction* action = menu->addAction(qtText(command.text));
        action->setObjectName(qtText(command.name));
        // The menu owns the action and the map only points to it. emplace keeps the first entry,
        // so with a repeated name command() finds the first action.
        built.commands.emplace(command.name, action);
    }
}

}  // namespace

// An unknown name throws instead of giving null, so a caller can use the result without testing
// it.
QAction* QtForm::command(std::string_view name) const {
    const auto found = commands.find(name);
    if (found == commands.end()) {
        throw std::out_of_range("no menu command " + std::string(name));
    }
    return found->second;
}

QtForm buildForm(QMainWindow& window, const form::FormTable& table) {
    QtForm built;
    QWidget* client = setUpFormWindow(window, qtText(table.caption));
    buildMenu(window, table, built);
    for (const form::Control& control : table.controls) {
        // An empty parent name means the client area that setUpFormWindow returned; another name
        // is looked up among the widgets built so far.
        QWidget* parent = control.parent.empty() ? client : built.get<QWidget>(control.parent);
        built.controls.emplace(control.name, makeControl(parent, control, table));
    }
    // Resolved after the loop, because the focus order may name controls from anywhere in the
    // table.
    std::vector<QWidget*> order;
    for (const std::string& name : table.focusOrder) {
        order.push_back(built.get<QWidget>(name));
    }
    setTabOrder(order);
    return built;
}

}  // namespace kl720::form_qt
