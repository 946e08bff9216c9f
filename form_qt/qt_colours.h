#pragma once

#include <QColor>
#include <QPalette>

#include "display/colours.h"

namespace kl720::form_qt {

// A 00BBGGRRh colour, or the desktop's button-face colour for kButtonFace.
QColor toQColor(Colour colour);

// The colour of the desktop's button faces, which is also the windows' background.
QColor buttonFaceColour();

}  // namespace kl720::form_qt
