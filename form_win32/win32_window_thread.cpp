#include "form_win32/win32_window_thread.h"

#include <exception>

#include "system/standard_error.h"

namespace kl720::form_win32 {

namespace {

constexpr const wchar_t* kGuiThreadClass = L"KL720GuiThread";
constexpr UINT kCallMessage = WM_APP + 1;
constexpr UINT kApplyMessage = WM_APP + 2;
constexpr UINT kRunEndedMessage = WM_APP + 3;
constexpr UINT_PTR kFrameTimer = 1;
// About one frame of a 60 Hz screen.
constexpr UINT kFrameMs = 16;

// A call handed from the worker, and what it threw, which goes back to the caller's thread:
// nothing may be thrown through a window procedure.
struct Handoff {
    const std::function<void()>* call;
    std::exception_ptr thrown;
};

bool isKeyOrMouse(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// A click on the menu bar, the system menu or the close box; the caption and the minimize box
// stay the desktop's, as they are on the other platform.
bool isCommandingFrameClick(const MSG& message) {
    if (message.message < WM_NCMOUSEMOVE || message.message > WM_NCXBUTTONDBLCLK ||
        message.message == WM_NCMOUSEMOVE) {
        return false;
    }
    return message.wParam == HTMENU || message.wParam == HTSYSMENU || message.wParam == HTCLOSE;
}

}  // namespace

Win32WindowThread::Win32WindowThread(FormControls& controls, MessageBoxes& shown)
    : controls_(controls),
      runBoxes_(
          shown, [this](const std::function<void()>& call) { callAndWait(call); },
          [this] { showNow(); }),
      threadId_(::GetCurrentThreadId()) {
    auto* instance = reinterpret_cast<HINSTANCE>(::GetModuleHandleW(nullptr));
    WNDCLASSEXW messageClass{};
    messageClass.cbSize = sizeof(messageClass);
    messageClass.lpfnWndProc = &Win32WindowThread::procedure;
    messageClass.hInstance = instance;
    messageClass.lpszClassName = kGuiThreadClass;
    ::RegisterClassExW(&messageClass);  // fails harmlessly when registered already
    messages_ = ::CreateWindowExW(0, kGuiThreadClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, this);
}

Win32WindowThread::~Win32WindowThread() {
    waitForRunEnd();
    if (worker_.joinable()) {
        worker_.join();
    }
    if (messages_ != nullptr) {
        ::DestroyWindow(messages_);
    }
}

LRESULT CALLBACK Win32WindowThread::procedure(HWND handle, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* thread = reinterpret_cast<Win32WindowThread*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (thread == nullptr) {
        return ::DefWindowProcW(handle, message, wParam, lParam);
    }
    switch (message) {
        case kCallMessage: {
            auto* handoff = reinterpret_cast<Handoff*>(lParam);
            try {
                (*handoff->call)();
            } catch (...) {
                handoff->thrown = std::current_exception();
            }
            return 0;
        }
        case kApplyMessage:
            thread->applyQueued();
            return 0;
        case WM_TIMER:
            if (wParam == kFrameTimer) {
                thread->applyFrame();
                return 0;
            }
            break;
        case kRunEndedMessage:
            thread->runEnded();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(handle, message, wParam, lParam);
}

void Win32WindowThread::callAndWait(const std::function<void()>& call) {
    if (onGuiThread()) {
        call();
        return;
    }
    Handoff handoff{&call, nullptr};
    // SendMessage holds the worker until the GUI thread has run the call, and the GUI thread
    // takes it in any message loop, a box's own included.
    ::SendMessageW(messages_, kCallMessage, 0, reinterpret_cast<LPARAM>(&handoff));
    if (handoff.thrown) {
        std::rethrow_exception(handoff.thrown);
    }
}

void Win32WindowThread::post(std::string_view control, form::Painting painting,
                             form::ControlChange change) {
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        first = queued_.empty();
        queued_.push_back({std::string(control), painting, std::move(change)});
    }
    if (onGuiThread()) {
        applyQueued();
    } else if (first && !framesRunning_.load()) {
        // Outside a run no timer turns; the change is applied with the next message.
        ::PostMessageW(messages_, kApplyMessage, 0, 0);
    }
}

void Win32WindowThread::applyQueued() {
    std::vector<form::QueuedChange> batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queued_);
    }
    // Each change applied costs the window a measure, a move and a paint of its control, and the
    // Wine server as much again: a state no frame would show is left out.
    for (const form::QueuedChange& queued : form::latestChanges(std::move(batch))) {
        if (queued.painting == form::Painting::EveryState) {
            // The state about to be replaced reaches the screen first.
            if (HWND handle = controls_.handle(queued.control)) {
                ::UpdateWindow(handle);
            }
        }
        controls_.apply(queued.control, queued.change);
    }
}

void Win32WindowThread::applyFrame() {
    HWND window = controls_.window();
    if (window != nullptr && ::IsIconic(window) != FALSE) {
        // Nothing of a minimized window can be seen: its controls wait for the frame after it
        // comes back, and meanwhile the queue keeps only what that frame must apply.
        const std::lock_guard<std::mutex> lock(mutex_);
        queued_ = form::latestChanges(std::move(queued_));
        return;
    }
    applyQueued();
}

void Win32WindowThread::showNow() {
    applyQueued();
    if (HWND window = controls_.window(); window != nullptr && ::IsWindow(window)) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void Win32WindowThread::startRun(std::function<void()> run) {
    if (running_.load()) {
        return;
    }
    running_ = true;
    framesRunning_ = true;
    ::SetTimer(messages_, kFrameTimer, kFrameMs, nullptr);
    worker_ = std::thread([this, run = std::move(run)] {
        try {
            try {
                run();
            } catch (const StandardError& error) {
                runBoxes_.standardError(error.text());
            } catch (const std::exception& error) {
                runBoxes_.standardError(std::string(error.what()) + ".");
            }
        } catch (...) {
            // A failure of the report itself ends the run as quietly as the run's own would.
        }
        ::PostMessageW(messages_, kRunEndedMessage, 0, 0);
    });
}

void Win32WindowThread::runEnded() {
    if (worker_.joinable()) {
        worker_.join();
    }
    ::KillTimer(messages_, kFrameTimer);
    framesRunning_ = false;
    applyQueued();
    running_ = false;
}

void Win32WindowThread::waitForRunEnd() {
    bool quit = false;
    WPARAM quitCode = 0;
    while (running_.load()) {
        MSG message{};
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            break;
        }
        if (got == 0) {
            // Kept for the program's own loop once the run has ended.
            quit = true;
            quitCode = message.wParam;
            continue;
        }
        deliver(message);
    }
    if (quit) {
        ::PostQuitMessage(static_cast<int>(quitCode));
    }
}

bool Win32WindowThread::dropsInput(const MSG& message) const {
    if (!running_.load() || message.hwnd == nullptr) {
        return false;
    }
    HWND window = controls_.window();
    if (message.hwnd != window && !::IsChild(window, message.hwnd)) {
        // A box's or dialog's input is its own.
        return false;
    }
    return isKeyOrMouse(message.message) || isCommandingFrameClick(message);
}

bool Win32WindowThread::deliver(MSG& message) {
    if (message.message == WM_QUIT) {
        return false;
    }
    if (dropsInput(message)) {
        return true;
    }
    HWND window = controls_.window();
    if (window != nullptr && ::IsWindow(window) && ::IsDialogMessageW(window, &message)) {
        return true;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    return true;
}

int Win32WindowThread::runMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            return 1;
        }
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        deliver(message);
    }
}

}  // namespace kl720::form_win32
