#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/message_boxes.h"
#include "form/change_coalescing.h"
#include "form/gui_thread_boxes.h"
#include "form/window_thread.h"
#include "form_win32/form_controls.h"

namespace kl720::form_win32 {

// The GUI thread of one form's window: the thread that makes this object, whose message loop
// must go through `deliver`. Calls from the run's worker are sent to a message-only window of
// this thread and wait there; what a run shows is queued and applied by a timer at the screen's
// pace while the run lasts, the latest state of each control only; the operator's input meant for
// the form's window is dropped while a run lasts, and its close request refused by the window.
class Win32WindowThread : public form::WindowThread {
  public:
    // `shown` are the window's own boxes, called on this thread only.
    Win32WindowThread(FormControls& controls, MessageBoxes& shown);
    ~Win32WindowThread() override;
    Win32WindowThread(const Win32WindowThread&) = delete;
    Win32WindowThread& operator=(const Win32WindowThread&) = delete;

    void callAndWait(const std::function<void()>& call) override;
    void post(std::string_view control, form::Painting painting,
              form::ControlChange change) override;
    void startRun(std::function<void()> run) override;
    bool busy() const override { return running_.load(); }
    void waitForRunEnd() override;
    MessageBoxes& runBoxes() override { return runBoxes_; }

    // The message loop's one step for `message`: dropped when it is the operator's input to the
    // form's window while a run lasts, then the dialog manager's keys (Tab, Enter), then the
    // window. False for WM_QUIT.
    bool deliver(MSG& message);
    // The whole message loop; returns WM_QUIT's code.
    int runMessageLoop();

    // Every queued change applied, and every control painted now: what a box must find on the
    // screen when it comes up.
    void showNow();

  private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    bool onGuiThread() const { return ::GetCurrentThreadId() == threadId_; }
    bool dropsInput(const MSG& message) const;
    void applyQueued();
    // A frame of the screen while a run lasts: the queue applied, unless the window is minimized.
    void applyFrame();
    void runEnded();

    FormControls& controls_;
    form::GuiThreadBoxes runBoxes_;
    DWORD threadId_;
    HWND messages_ = nullptr;  // the message-only window that takes the worker's calls

    std::mutex mutex_;
    std::vector<form::QueuedChange> queued_;  // guarded by mutex_
    std::atomic<bool> framesRunning_{false};

    std::atomic<bool> running_{false};
    std::thread worker_;
};

}  // namespace kl720::form_win32
