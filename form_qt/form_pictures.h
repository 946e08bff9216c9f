#pragma once

#include <QPixmap>
#include <QString>

namespace kl720::form_qt {

// The band picture: the instrument's name and the program's purpose, 505x57.
QPixmap drawBanner(const QString& purpose);

// The small emblem of the picture button: the instrument with its cable, 64x64.
QPixmap drawEmblem();

}  // namespace kl720::form_qt
