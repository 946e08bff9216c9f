#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "form/window_thread.h"

namespace kl720::form_qt {

using form::Painting;

// Carries what a run shows from its worker thread to the window. The worker queues each change
// and goes on at once; the GUI thread applies the changes in the order they were made, once per
// frame of the screen while a run lasts, and the window paints the controls they touched with
// its next paint. Nothing the run shows waits for the GUI thread.
class DisplayQueue : public QObject {
  public:
    DisplayQueue();
    ~DisplayQueue() override;
    DisplayQueue(const DisplayQueue&) = delete;
    DisplayQueue& operator=(const DisplayQueue&) = delete;

    // From any thread. `change` runs on the GUI thread and changes `control` alone; it must not
    // run an event loop. Made on the GUI thread, it is applied at once, after those still queued.
    void post(QWidget& control, Painting painting, std::function<void()> change);

    // GUI thread: every queued change applied now, in order.
    void apply();
    // GUI thread: every queued change applied, and every control changed since its last paint
    // painted now: what a message box must find on the screen when it comes up.
    void showNow();

    // GUI thread: the queue is applied at each frame of the screen until `stopFrames`.
    void startFrames();
    // GUI thread: the frames stop and what is still queued is applied.
    void stopFrames();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Change {
        QWidget* control;
        Painting painting;
        std::function<void()> apply;
    };

    bool onGuiThread() const;
    void applyChange(const Change& change);

    std::mutex mutex_;
    std::vector<Change> queued_;  // guarded by mutex_
    // The GUI thread's own: the controls changed since their last paint, and those whose paints
    // are watched.
    std::set<QObject*> unpainted_;
    std::set<QObject*> watched_;
    QTimer frames_;
};

}  // namespace kl720::form_qt
