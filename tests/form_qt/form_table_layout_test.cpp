/*
 * Checks that a window built from a form table shows what the table says. The fixture builds one
 * window per test with buildForm. The first test turns each table control into a ControlLook
 * through lookOf and hands it to differences(), where an empty list means a match; the second
 * compares the menu commands and the Tab order with the table's. Both tests run once for the flash
 * table and once for the backup table.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "form/backup_form_table.h"
#include "form/flash_form_table.h"
#include "form_qt/form_builder.h"
#include "form_qt/form_controls.h"
#include "form_qt/qt_colours.h"
#include "tests/form_qt/layout_expectation.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// The name goes to QObject::inherits in differences(), so a subclass of the named Qt class passes
// too. "QWidget" for a shape therefore fits every widget; the exact type of a shape comes from the
// ShapeWidget lookup in the test. A value outside the cases gives "?", which no class bears, so it
// shows up as a kind difference.
const char* qtKindOf(form::Kind kind) {
    switch (kind) {
        case form::Kind::Label:
        case form::Kind::Picture:
            return "QLabel";
        case form::Kind::Gauge:
            return "QProgressBar";
        case form::Kind::CheckBox:
            return "QCheckBox";
        case form::Kind::Selector:
        case form::Kind::LineSelector:
            return "QComboBox";
        case form::Kind::Button:
            return "QPushButton";
        case form::Kind::PictureButton:
            return "QToolButton";
        case form::Kind::GroupBox:
            return "QGroupBox";
        case form::Kind::Panel:
            return "QFrame";
        case form::Kind::Shape:
            return "QWidget";
        case form::Kind::HiddenEdit:
            return "QLineEdit";
    }
    return "?";
}

Qt::Alignment qtAlignmentOf(form::Align align) {
    switch (align) {
        case form::Align::Right:
            return Qt::AlignRight;
        case form::Align::Centre:
            return Qt::AlignHCenter;
        case form::Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

bool showsText(form::Kind kind) {
    return kind == form::Kind::Label || kind == form::Kind::CheckBox ||
           kind == form::Kind::Button || kind == form::Kind::Selector ||
           kind == form::Kind::LineSelector;
}

// Gauges and group boxes have their font checked but not their text: shownText in
// layout_expectation.cpp reads neither kind, so an expected text would always be reported as
// different.
bool hasFont(form::Kind kind) {
    return showsText(kind) || kind == form::Kind::Gauge || kind == form::Kind::GroupBox;
}

// What the table says of `control`, as the Qt widget must show it. A label sized to its text
// keeps its anchored edge and takes the size of its text.
ControlLook lookOf(const form::Control& control, QWidget& widget) {
    ControlLook look;
    // The look keeps bare pointers into the control's strings, so the control must outlive it.
    look.name = control.name.c_str();
    look.kind = qtKindOf(control.kind);
    look.parent = control.parent.empty() ? "client" : control.parent.c_str();
    const form::Rect& r = control.place;
    look.place = QRect(r.left, r.top, r.width, r.height);
    if (control.kind == form::Kind::Label && control.anchor != form::Anchor::FixedSize) {
        const QSize text = widget.sizeHint();
        // For a right-anchored label the table's left is the edge that stays put, and the text
        // extends to the left of it: left 200 with a text 60 wide expects the widget at 140.
        const int left = control.anchor == form::Anchor::Right ? r.left - text.width() : r.left;
        look.place = QRect(QPoint(left, r.top), text);
    }
    // Fields left unset here are skipped by differences(), so each condition below decides what is
    // compared for a kind.
    if (showsText(control.kind)) {
        look.text = control.text;
    }
    // Without a font, pixels stays 0 and the whole font check is skipped, boldness included.
    if (hasFont(control.kind)) {
        look.pixels = control.font.pixels;
        look.bold = control.font.bold;
    }
    if (control.kind == form::Kind::Label || control.kind == form::Kind::CheckBox ||
        control.kind == form::Kind::GroupBox) {
        look.textColour = control.textColour;
    }
    if (control.kind == form::Kind::Label) {
        look.background = control.background;
        look.alignment = qtAlignmentOf(control.align);
    }
    return look;
}

// One test parameter. The table is held as a function, so it is fetched when a test asks for it
// and not while the parameters are being set up.
struct Form {
    const char* name;
    const form::FormTable& (*table)();
};

class FormTableLayoutTest : public ::testing::TestWithParam<Form> {
  protected:
    FormTableLayoutTest() : built(buildForm(window, GetParam().table())) {}

    const form::FormTable& table() const { return GetParam().table(); }

    // Members are built in this order and destroyed in reverse: the bench exists before the window
    // and outlasts it, and the window is complete when buildForm fills it to make built.
    WindowBench bench;
    QMainWindow window;
    QtForm built;
};

// A shape's outline and fill as the table gives them, in Qt's colours.
std::pair<QColor, std::optional<QColor>> shapeColoursOf(const form::Control& control) {
    return {toQColor(control.outline),
            control.background ? std::optional(toQColor(*control.background)) : std::nullopt};
}

TEST_P(FormTableLayoutTest, EveryControlStandsWhereTheTableSaysWithItsTextFontAndColours) {
    for (const form::Control& control : table().controls) {
        QWidget* widget = built.get<QWidget>(control.name);
        // Comparing with an empty list, instead of testing empty(), makes a failure print every
        // difference line.
        EXPECT_EQ(differences(window, lookOf(control, *widget)), std::vector<std::string>{})
            << control.name;
        // ControlLook has no place for an outline or a fill, so a shape's colours are compared
        // here, a missing fill matching only a missing fill.
        if (control.kind == form::Kind::Shape) {
            const auto* shape = built.get<ShapeWidget>(control.name);
            EXPECT_EQ(std::pair(shape->outline(), shape->fill()), shapeColoursOf(control))
                << control.name;
        }
    }
    EXPECT_EQ(textOf(window.windowTitle()), table().caption);
}

TEST_P(FormTableLayoutTest, TheMenuAndTheFocusOrderAreTheTables) {
    const QList<QAction*> menus = window.menuBar()->actions();
    // An assertion that ends the test, because menus[0] is read right after it.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(textOf(menus[0]->text()), table().menuTitle);
    // Pairs of object name and text in menu order, so a missing, extra, renamed or moved command
    // makes the lists unequal.
    std::vector<std::pair<std::string, std::string>> shown;
    for (QAction* command : menus[0]->menu()->actions()) {
        shown.emplace_back(textOf(command->objectName()), textOf(command->text()));
    }
    std::vector<std::pair<std::string, std::string>> expected;
    for (const form::MenuCommand& command : table().menu) {
        expected.emplace_back(command.name, command.text);
    }
    EXPECT_EQ(shown, expected);
    // The walk starts at the table's first name, so the table's focus list must not be empty.
    EXPECT_EQ(focusOrder(built.get<QWidget>(table().focusOrder.front())), table().focusOrder);
}

// The last argument names each instance after its form, which makes the tests end in /Flash and
// /Backup. Googletest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Forms, FormTableLayoutTest,
                         ::testing::Values(Form{"Flash", &form::flashFormTable},
                                           Form{"Backup", &form::backupFormTable}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kl720::form_qt::test
