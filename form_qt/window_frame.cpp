/*
 * Prepares a main window's caption, font, palette and client area, then its outer size, position
 * and focus order.
 */
#include "form_qt/window_frame.h"

#include <QApplication>

#include "form_qt/form_controls.h"
#include "form_qt/qt_colours.h"

namespace kl720::form_qt {

QWidget* setUpFormWindow(QMainWindow& window, const QString& caption) {
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(caption);
    window.setFont(formFont(13, true));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, buttonFaceColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    window.setPalette(palette);
    auto* client = new QWidget(&window);
    client->setObjectName(QStringLiteral("client"));
    window.setCentralWidget(client);
    return client;
}

void placeWindow(QMainWindow& window, QSize outer) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // A frame that adds 16 by 39 pixels turns an outer size of 800 by 600 into a content size of
    // 784 by 561.
    const QSize margins = frame.size() - inner.size();
    window.resize(outer - margins);
    window.move(kFormPlace);
}

void setTabOrder(const std::vector<QWidget*>& order) {
    // Each step links a neighbouring pair, so an empty or single-entry list links nothing.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

}  // namespace kl720::form_qt
