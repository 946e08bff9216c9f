/*
 * Paints two fixed-size pictures in code, a wide band and a small emblem, so neither needs an
 * image file. Both functions first give their whole pixmap a ground and then paint from back to
 * front, since later shapes cover earlier ones. Positions are plain pixel numbers, so a new
 * picture size means moving the shapes by hand.
 */
#include "form_qt/form_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "form_qt/form_controls.h"

namespace kl720::form_qt {

QPixmap drawBanner(const QString& purpose) {
    QPixmap picture(505, 57);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 505, 0);
    sky.setColorAt(0.0, QColor(0, 0, 128));
    sky.setColorAt(1.0, QColor(0, 128, 128));
    // A new QPixmap starts with undefined pixels, so the gradient has to cover all of it before
    // anything else is drawn.
    painter.fillRect(picture.rect(), sky);

    // A row of flash sectors along the bottom, the light yellow of a phase that runs.
    painter.setPen(Qt::NoPen);
    // Every third sector is solid, the others let the gradient through. The last one starts at 190
    // + 18 * 16 = 478 and ends at 490, level with the right edge of the purpose text.
    for (int i = 0; i < 19; ++i) {
        painter.setBrush(i % 3 == 0 ? QColor(255, 255, 128) : QColor(255, 255, 128, 110));
        painter.drawRect(QRectF(190 + i * 16, 46, 12, 5));
    }

    QFont name = formFont(40, true);
    name.setItalic(true);
    painter.setFont(name);
    painter.setPen(QColor(0, 0, 64));
    // The dark copy goes first, 2 px further right and down, so that it shows as a shadow behind
    // the white one.
    painter.drawText(QRect(16, 2, 170, 54), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("KL720"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 0, 170, 54), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("KL720"));

    painter.setFont(formFont(16, true));
    painter.setPen(QColor(255, 255, 128));
    painter.drawText(QRect(190, 6, 300, 36), Qt::AlignRight | Qt::AlignVCenter, purpose);

    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.drawLine(QPointF(184, 8), QPointF(184, 49));
    return picture;
}

QPixmap drawEmblem() {
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The instrument's case.
    painter.setPen(QPen(QColor(0, 0, 96), 2));
    painter.setBrush(QColor(176, 184, 200));
    painter.drawRoundedRect(QRectF(6, 6, 52, 38), 6, 6);

    // Its display, showing the model number.
    painter.setPen(QPen(QColor(0, 0, 64), 1));
    painter.setBrush(QColor(24, 48, 40));
    painter.drawRect(QRectF(12, 12, 40, 16));
    QFont digits = formFont(13, true);
    painter.setFont(digits);
    painter.setPen(QColor(134, 255, 198));
    painter.drawText(QRectF(12, 12, 40, 16), Qt::AlignCenter, QStringLiteral("720"));

    // Three keys.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    for (int i = 0; i < 3; ++i) {
        painter.drawEllipse(QRectF(16 + i * 12, 32, 7, 7));
    }

    // The cable from the printer socket.
    QPainterPath cable;
    cable.moveTo(32, 44);
    cable.cubicTo(32, 54, 48, 50, 50, 58);
    // The keys' brush is still set here and would fill the area between the curve and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cable);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 255));
    painter.drawRect(QRectF(45, 56, 11, 7));
    return picture;
}

}  // namespace kl720::form_qt
