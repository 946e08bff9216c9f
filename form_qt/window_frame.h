#pragma once

#include <QMainWindow>
#include <QSize>
#include <vector>

namespace kl720::form_qt {

// Where both programs open their window on the screen.
inline constexpr QPoint kFormPlace{110, 92};

// Gives the main window its caption, background and font, and returns its client area, in
// which the controls take the form's positions (below the menu bar).
QWidget* setUpFormWindow(QMainWindow& window, const QString& caption);

// Moves the window to its place and sizes it so that its outer size, frame and title bar
// included, is `outer`. The frame is known only once the window is shown; call again then.
void placeWindow(QMainWindow& window, QSize outer);

// The keyboard focus order, first to last.
void setTabOrder(const std::vector<QWidget*>& order);

}  // namespace kl720::form_qt
