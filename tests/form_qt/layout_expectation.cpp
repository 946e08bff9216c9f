/*
 * Compares a live widget with the look expected of it, and lists the widgets that Tab reaches.
 * differences() finds the widget by object name, checks its class, parent and place, then only
 * those of text, font, colours and alignment that the look sets. It gathers every mismatch instead
 * of stopping at the first; only a widget that is not found ends it early.
 */
#include "tests/form_qt/layout_expectation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <sstream>

#include "form_qt/qt_colours.h"
#include "form_qt/selectors.h"

namespace kl720::form_qt::test {

namespace {

// Gives no value for a widget class whose text is not read here, which the caller tells apart from
// an empty text.
std::optional<QString> shownText(QWidget& widget) {
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        return button->text();
    }
    if (auto* selector = qobject_cast<QComboBox*>(&widget)) {
        // The qualified name is needed: a plain shownText would find this function again, since a
        // QComboBox is a QWidget, and recurse without end.
        return form_qt::shownText(*selector);
    }
    if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
        return field->text();
    }
    return std::nullopt;
}

// A rectangle at 8,16 that is 120 wide and 20 high reads "8,16 120x20".
std::string str(QRect r) {
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

}  // namespace

std::vector<std::string> differences(QWidget& window, const ControlLook& look) {
    std::vector<std::string> found;
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(look.name));
    if (widget == nullptr) {
        return {"no control"};
    }
    if (!widget->inherits(look.kind)) {
        found.push_back(std::string("kind ") + widget->metaObject()->className());
    }
    // A widget without a parent is reported with an empty parent name.
    if (widget->parentWidget() == nullptr ||
        widget->parentWidget()->objectName() != QString::fromLatin1(look.parent)) {
        found.push_back("parent " +
                        (widget->parentWidget() ? widget->parentWidget()->objectName() : QString())
                            .toStdString());
    }
    const QRect place = widget->geometry();
    // With a width of 0 only the top left corner comes from the look, and the size must equal the
    // widget's own size hint.
    const QRect expected =
        look.place.width() > 0 ? look.place : QRect(look.place.topLeft(), widget->sizeHint());
    if (place != expected) {
        found.push_back("place " + str(place) + " instead of " + str(expected));
    }
    if (look.text) {
        const auto text = shownText(*widget);
        // A widget without readable text differs even when the expected text is empty.
        if (!text || text->toStdString() != *look.text) {
            found.push_back("text \"" + (text ? text->toStdString() : "") + "\"");
        }
    }
    if (look.pixels > 0) {
        const QFont font = widget->font();
        // pixelSize() is -1 for a font sized in points, so such a font is reported whatever its
        // size on screen.
        if (font.pixelSize() != look.pixels || font.bold() != look.bold) {
            found.push_back("font " + std::to_string(font.pixelSize()) + " px" +
                            (font.bold() ? " bold" : ""));
        }
        // Arial, or the font with the same metrics that stands in for it.
        const QString family = QFontInfo(font).family();
        if (family != "Arial" && family != "Liberation Sans") {
            found.push_back("family " + family.toStdString());
        }
    }
    if (look.textColour &&
        widget->palette().color(QPalette::WindowText) != toQColor(*look.textColour)) {
        found.push_back("text colour " +
                        widget->palette().color(QPalette::WindowText).name().toStdString());
    }
    if (look.alignment) {
        auto* label = qobject_cast<QLabel*>(widget);
        // The mask drops the vertical flags, so a label centred vertically still matches a plain
        // AlignLeft.
        if (label == nullptr ||
            (label->alignment() & Qt::AlignHorizontal_Mask) != *look.alignment) {
            found.push_back("alignment");
        }
    }
    if (look.background) {
        // The palette colour alone is not enough: Qt fills the widget with it before painting only
        // when autoFillBackground is set.
        if (!widget->autoFillBackground() ||
            widget->palette().color(QPalette::Window) != toQColor(*look.background)) {
            found.push_back("background " +
                            widget->palette().color(QPalette::Window).name().toStdString());
        }
    }
    return found;
}

std::vector<std::string> focusOrder(QWidget* first) {
    std::vector<std::string> names;
    QWidget* widget = first;
    // Qt's focus chain is a ring, so the walk ends when it comes back to the first widget, or once
    // 200 names are gathered.
    do {
        // isVisibleTo asks whether the widget would show if its window did, so the order can be
        // read from a window that is not on screen.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisibleTo(first->window())) {
            names.push_back(widget->objectName().toStdString());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && names.size() < 200);
    return names;
}

}  // namespace kl720::form_qt::test
