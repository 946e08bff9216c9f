/*
 * Moves control changes from a worker to the GUI thread: post appends under the mutex, and apply
 * takes the whole queue and runs it in order. A changed control stays in unpainted_ until the
 * event filter sees its paint, which tells EveryState when to force a repaint before the next
 * change.
 */
#include "form_qt/display_queue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <utility>

namespace kl720::form_qt {

namespace {

constexpr int kFallbackFrameMs = 16;

int frameIntervalMs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal rate = screen != nullptr ? screen->refreshRate() : 0;
    // A 60 Hz screen gives 17 ms and a 1 Hz one is held to 100 ms; the lower bound keeps a very
    // high rate from rounding to 0.
    return rate >= 1 ? std::clamp(qRound(1000.0 / rate), 1, 100) : kFallbackFrameMs;
}

}  // namespace

DisplayQueue::DisplayQueue() {
    QObject::connect(&frames_, &QTimer::timeout, this, [this] { apply(); });
}

DisplayQueue::~DisplayQueue() = default;

bool DisplayQueue::onGuiThread() const {
    return QThread::currentThread() == thread();
}

void DisplayQueue::post(QWidget& control, Painting painting, std::function<void()> change) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back({&control, painting, std::move(change)});
    }
    if (onGuiThread()) {
        apply();
    }
}

void DisplayQueue::apply() {
    std::vector<Change> batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Swapping lets the changes run without the mutex, so a worker can go on posting; its new
        // changes wait for the next batch.
        batch.swap(queued_);
    }
    for (const Change& change : batch) {
        applyChange(change);
    }
}

void DisplayQueue::applyChange(const Change& change) {
    QWidget* control = change.control;
    if (change.painting == Painting::EveryState && unpainted_.count(control) != 0) {
        // The state about to be replaced has not reached the screen yet.
        control->repaint();
    }
    change.apply();
    if (watched_.insert(control).second) {
        control->installEventFilter(this);
        QObject::connect(control, &QObject::destroyed, this, [this](QObject* gone) {
            unpainted_.erase(gone);
            watched_.erase(gone);
        });
    }
    unpainted_.insert(control);
}

void DisplayQueue::showNow() {
    apply();
    // A copy, because each repaint erases its control from unpainted_ through eventFilter and
    // would invalidate the loop's iterator.
    const std::set<QObject*> changed = unpainted_;
    for (QObject* control : changed) {
        static_cast<QWidget*>(control)->repaint();
    }
}

void DisplayQueue::startFrames() {
    frames_.start(frameIntervalMs());
}

void DisplayQueue::stopFrames() {
    frames_.stop();
    apply();
}

bool DisplayQueue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        unpainted_.erase(watched);
    }
    return false;
}

}  // namespace kl720::form_qt
