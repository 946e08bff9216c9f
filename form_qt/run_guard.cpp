/*
 * Runs one job at a time on a worker thread while an application-wide event filter drops the
 * operator's input. worker_ is the state everything goes by: it is set in start and cleared in
 * runEnded, both on the GUI thread. The run's end arrives there as an event, so the event loop
 * must keep turning.
 */
#include "form_qt/run_guard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <exception>

#include "system/standard_error.h"

namespace kl720::form_qt {

namespace {

bool isOperatorInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// A message box or file dialog keeps its input while the window behind it is busy.
bool insideDialog(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && qobject_cast<QDialog*>(widget->window()) != nullptr;
}

}  // namespace

RunGuard::RunGuard(QWidget& window, MessageBoxes& reports, DisplayQueue& display)
    : QObject(&window), window_(window), reports_(reports), display_(display) {
    qApp->installEventFilter(this);
}

RunGuard::~RunGuard() {
    qApp->removeEventFilter(this);
    if (worker_ != nullptr) {
        // Not reached through the windows, which wait for the run's end before they go.
        worker_->wait();
        delete worker_;
    }
}

void RunGuard::start(std::function<void()> run) {
    if (worker_ != nullptr) {
        return;
    }
    // Exceptions cannot cross to the GUI thread, so a failed run is reported from the worker and
    // then ends normally.
    worker_ = QThread::create([this, run = std::move(run)] {
        try {
            run();
        } catch (const StandardError& error) {
            reports_.standardError(error.text());
        } catch (const std::exception& error) {
            reports_.standardError(std::string(error.what()) + ".");
        }
    });
    // The guard lives on the GUI thread, so this signal from the worker is queued and runEnded
    // executes there.
    connect(worker_, &QThread::finished, this, [this] { runEnded(); });
    display_.startFrames();
    worker_->start();
}

void RunGuard::waitForRunEnd() {
    while (worker_ != nullptr) {
        // Simply blocking on the thread could deadlock: the run may need the GUI thread, and
        // worker_ is cleared only by an event served here.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void RunGuard::runEnded() {
    // The finished signal comes slightly before the thread has stopped, and a QThread must not be
    // deleted while running.
    worker_->wait();
    display_.stopFrames();
    delete worker_;
    // Cleared before the callbacks, so the first of them already finds busy() false and may start
    // another run.
    worker_ = nullptr;
    for (const auto& callback : endCallbacks_) {
        callback();
    }
}

bool RunGuard::eventFilter(QObject* watched, QEvent* event) {
    if (worker_ == nullptr) {
        return false;
    }
    if (event->type() == QEvent::Close && watched == &window_) {
        event->ignore();
        return true;
    }
    if (insideDialog(watched)) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no menu or button shortcut fires; the key itself is dropped next.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Shortcut) {
        return true;
    }
    // Qt offers input to the native QWindow first. That must pass, or a dialog's widgets would
    // never receive theirs.
    if (isOperatorInput(event->type()) && qobject_cast<QWidget*>(watched) != nullptr) {
        return true;
    }
    return false;
}

}  // namespace kl720::form_qt
