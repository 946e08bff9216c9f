#pragma once

#include <QObject>
#include <QThread>
#include <QWidget>
#include <functional>
#include <vector>

#include "display/message_boxes.h"
#include "form_qt/display_queue.h"

namespace kl720::form_qt {

// Keeps a window alive while a run lasts: the run goes on a worker thread so the window goes on
// painting and answering the desktop, while every click, key and close request meant for the
// window is dropped until the run ends. Message boxes (dialogs) still take their input. While the
// run lasts, its display queue is applied at each frame of the screen; a run has ended once what
// it showed is all applied.
class RunGuard : public QObject {
  public:
    // `reports` shows a file or number failure that ends a run; it must be safe to call from the
    // worker (GuiThreadBoxes). `display` carries what the runs show to the window.
    RunGuard(QWidget& window, MessageBoxes& reports, DisplayQueue& display);
    ~RunGuard() override;

    bool busy() const { return worker_ != nullptr; }

    // Starts `run` on the worker thread. Does nothing while a run lasts.
    void start(std::function<void()> run);

    // Serves the run's display calls and boxes until it has ended; a window calls this before
    // its state goes away.
    void waitForRunEnd();

    // Called on the GUI thread each time a run has ended, with everything it showed applied.
    void whenRunEnds(std::function<void()> callback) {
        endCallbacks_.push_back(std::move(callback));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void runEnded();

    QWidget& window_;
    MessageBoxes& reports_;
    DisplayQueue& display_;
    QThread* worker_ = nullptr;
    std::vector<std::function<void()>> endCallbacks_;
};

}  // namespace kl720::form_qt
