#pragma once

#include <QAbstractButton>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "form_qt/run_guard.h"

namespace kl720::form_qt {

// Once the window shows: presses `button`, waits for the run's end, prints `outcome`, saves the
// window's picture and ends the program (exit code 0).
void startDemoRun(QMainWindow& window, QAbstractButton& button, RunGuard& guard,
                  std::function<QStringList()> outcome, const QString& screenshotPath);

}  // namespace kl720::form_qt
