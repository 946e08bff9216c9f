/*
 * Drives a window by timers: one presses the button, and the guard's callback starts another that
 * prints the outcome, saves the picture and leaves the event loop. Nothing happens until the
 * caller runs that loop.
 */
#include "demo_driver/demo_autorun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace kl720::form_qt {

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    // Shows each line at once even when the output goes to a pipe.
    std::fflush(stdout);
}

}  // namespace

void startDemoRun(QMainWindow& window, QAbstractButton& button, RunGuard& guard,
                  std::function<QStringList()> outcome, const QString& screenshotPath) {
    // On the heap because this function returns before the click; the closing timer frees it after
    // its last reading.
    auto* clock = new QElapsedTimer();
    // Registered before the click is scheduled, so even a very short run reports its end.
    guard.whenRunEnds([&window, outcome = std::move(outcome), screenshotPath, clock] {
        // One more round of the event loop, so that the labels the run left unpainted show too.
        QTimer::singleShot(300, &window, [&window, outcome, screenshotPath, clock] {
            print(QStringLiteral("Fin de l'opération après %1 s")
                      .arg(static_cast<double>(clock->elapsed()) / 1000.0, 0, 'f', 1));
            delete clock;
            for (const QString& line : outcome()) {
                print(QStringLiteral("  ") + line);
            }
            const bool saved = window.grab().save(screenshotPath);
            print(saved ? QStringLiteral("Image: %1").arg(screenshotPath)
                        : QStringLiteral("Image non enregistrée: %1").arg(screenshotPath));
            // A picture that could not be saved gives exit code 1.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    QTimer::singleShot(800, &window, [&button, clock] {
        print(QStringLiteral("Bouton \"%1\"").arg(button.text()));
        clock->start();
        button.click();
    });
}

}  // namespace kl720::form_qt
