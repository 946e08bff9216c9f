/*
 * Turns the display's colour values into Qt colours, reading the desktop's palette at each call
 * for button faces.
 */
#include "form_qt/qt_colours.h"

#include <QApplication>

namespace kl720::form_qt {

QColor buttonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}

QColor toQColor(Colour colour) {
    if (colour == kButtonFace) {
        return buttonFaceColour();
    }
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

}  // namespace kl720::form_qt
