#pragma once

#include <QWidget>

#include "display/message_boxes.h"
#include "form/gui_thread_boxes.h"
#include "form/window_thread.h"
#include "form_qt/display_queue.h"
#include "form_qt/form_builder.h"
#include "form_qt/run_guard.h"

namespace kl720::form_qt {

// Qt's side of the GUI thread's contract, for one window: the calls handed to the GUI thread
// through Qt's event loop, the display queue applied at each frame of the screen while a run
// lasts, and the run guard that keeps the window painting and drops its input.
class QtWindowThread : public form::WindowThread {
  public:
    // `boxes` is called on the GUI thread only; `controls` are the window's, by name.
    QtWindowThread(QWidget& window, MessageBoxes& boxes, const QtForm& controls);

    void callAndWait(const std::function<void()>& call) override;
    void post(std::string_view control, form::Painting painting,
              form::ControlChange change) override;
    void startRun(std::function<void()> run) override { guard_->start(std::move(run)); }
    bool busy() const override { return guard_->busy(); }
    void waitForRunEnd() override { guard_->waitForRunEnd(); }
    MessageBoxes& runBoxes() override { return runBoxes_; }

    RunGuard& runGuard() { return *guard_; }
    DisplayQueue& display() { return display_; }

  private:
    const QtForm& controls_;
    DisplayQueue display_;
    form::GuiThreadBoxes runBoxes_;
    RunGuard* guard_;  // the window's child
};

}  // namespace kl720::form_qt
