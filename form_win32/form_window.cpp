/*
 * Makes the form's top-level window and turns its Win32 messages into calls on the form's logic.
 * The static window procedure finds the object through the pointer kept in the window's user data,
 * and the member handler offers each message to the controls before it deals with it itself. What
 * is left of WM_COMMAND is sorted by the control's kind and passed on by name. Until connect has
 * been called there is no logic to tell, so commands are dropped and a close request simply
 * destroys the window.
 */
#include "form_win32/form_window.h"

#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

namespace {

constexpr const wchar_t* kFormWindowClass = L"KL720FormWindow";

void registerFormWindow(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = procedure;
    form.hInstance = instance;
    // The program's icon is resource 1; the test programs have none and take the default.
    form.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.hIconSm = form.hIcon;
    form.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A class brush given as a system colour is its index plus one, so that index 0 is not taken
    // for "no brush": COLOR_BTNFACE is 15 and goes in as 16.
    form.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    form.lpszClassName = kFormWindowClass;
    ::RegisterClassExW(&form);  // fails harmlessly when registered already
}

}  // namespace

// The profile is kept by reference and read again by place(), so it must outlive the window. The
// last argument of CreateWindowExW is this object, which the procedure picks up from WM_NCCREATE
// while the call is still running.
FormWindow::FormWindow(const form::FormTable& table, const ProgramProfile& profile)
    : profile_(profile) {
    auto* instance = reinterpret_cast<HINSTANCE>(::GetModuleHandleW(nullptr));
    registerFormWindow(instance, &FormWindow::procedure);
    handle_ = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, kFormWindowClass, wideText(table.caption).c_str(),
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, form::kFormLeft,
        form::kFormTop, profile.outerWidth, profile.outerHeight, nullptr, nullptr, instance, this);
    controls_ = std::make_unique<FormControls>(handle_, table);
    // controls_ is set before the controls are built, so messages they send to the window while
    // being made already reach handle().
    controls_->build();
}

// After an ordinary close handle_ is null, cleared by WM_NCDESTROY, and nothing is left to
// destroy. Otherwise the quit flag is dropped first, so that this DestroyWindow posts no WM_QUIT.
FormWindow::~FormWindow() {
    if (handle_ != nullptr) {
        quitWhenDestroyed_ = false;
        ::DestroyWindow(handle_);
    }
}

// Both objects are only borrowed and must live as long as the window can still take commands or a
// close request.
void FormWindow::connect(form::FormLogic& logic, form::WindowThread& thread) {
    logic_ = &logic;
    thread_ = &thread;
}

void FormWindow::place() {
    ::SetWindowPos(handle_, nullptr, form::kFormLeft, form::kFormTop, profile_.outerWidth,
                   profile_.outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SendMessage returns only once WM_CLOSE has been handled, so on return the window is either gone
// or the request was refused.
void FormWindow::close() {
    if (handle_ != nullptr) {
        ::SendMessageW(handle_, WM_CLOSE, 0, 0);
    }
}

void FormWindow::show(int how) {
    ::ShowWindow(handle_, how);
    ::UpdateWindow(handle_);
    if (HWND first = firstInFocusOrder()) {
        ::SetFocus(first);
    }
}

// Null when the form's focus order is empty; show() then leaves the focus where it is.
HWND FormWindow::firstInFocusOrder() const {
    const auto& order = controls_->table().focusOrder;
    return order.empty() ? nullptr : controls_->handle(order.front());
}

LRESULT CALLBACK FormWindow::procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the creation argument, so the object is stored here before the later
    // creation messages look for it.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* window = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window == nullptr || window->controls_ == nullptr) {
        // While the window itself is made, before its controls are.
        return ::DefWindowProcW(handle, message, wParam, lParam);
    }
    return window->handle(handle, message, wParam, lParam);
}

LRESULT FormWindow::handle(HWND own, UINT message, WPARAM wParam, LPARAM lParam) {
    // An engaged result ends the matter even when its value is 0; only an empty one lets the
    // switch below see the message.
    if (const auto answered = controls_->handleMessage(message, wParam, lParam)) {
        return *answered;
    }
    switch (message) {
        case WM_COMMAND:
            // The low word is the id, the high word the notification, and lParam the sending
            // control, null for a menu command.
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case DM_GETDEFID:
            // Enter on a push button that has the focus presses it, from the window's first
            // moment on, as the dialog manager does once the focus has moved; elsewhere, Enter
            // that the focused control leaves unused presses the default button.
            if (const int id = controls_->pushButtonIdOf(::GetFocus()); id != 0) {
                return MAKELRESULT(id, DC_HASDEFID);
            }
            if (const int id = controls_->defaultButtonId(); id != 0) {
                return MAKELRESULT(id, DC_HASDEFID);
            }
            // Without DC_HASDEFID in the high word the answer means that there is no default
            // button.
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                // The focus is still on the old control at this point; WM_SETFOCUS gives it back
                // when the window is active again.
                lastFocus_ = ::GetFocus();
            }
            break;
        case WM_SETFOCUS: {
            // The control that had the focus may have been disabled meanwhile by a run.
            HWND again = controls_->focusTakerFrom(
                lastFocus_ != nullptr && ::IsChild(own, lastFocus_) ? lastFocus_
                                                                    : firstInFocusOrder());
            if (again != nullptr) {
                ::SetFocus(again);
            }
            return 0;
        }
        // The order matters: a lasting run refuses the close, then the logic hears of it while the
        // window still exists. The wait comes before DestroyWindow so that a run begun in
        // FormClose does not lose its controls midway.
        case WM_CLOSE:
            if (thread_ != nullptr && thread_->busy()) {
                return 0;
            }
            if (logic_ != nullptr) {
                logic_->FormClose();
            }
            if (thread_ != nullptr) {
                thread_->waitForRunEnd();
            }
            ::DestroyWindow(own);
            return 0;
        case WM_DESTROY:
            if (quitWhenDestroyed_) {
                ::PostQuitMessage(0);
            }
            break;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(own, GWLP_USERDATA, 0);
            // This is the window's last message. With handle_ null, close() and the destructor do
            // nothing more; the default handling below still has its handle in `own`.
            handle_ = nullptr;
            break;
        default:
            break;
    }
    return ::DefWindowProcW(own, message, wParam, lParam);
}

void FormWindow::command(int id, int notification, HWND from) {
    if (logic_ == nullptr || (thread_ != nullptr && thread_->busy())) {
        return;
    }
    // No sending control means a menu command. Escape, which IsDialogMessage turns into IDCANCEL,
    // also comes this way if no control has that id, and is ignored unless a menu command bears
    // it.
    if (from == nullptr) {
        if (const form::MenuCommand* menu = controls_->menuCommandOfId(id)) {
            logic_->clicked(menu->name);
        }
        return;
    }
    const form::Control* control = controls_->controlOfId(id);
    if (control == nullptr) {
        return;
    }
    switch (control->kind) {
        case form::Kind::Button:
            if (notification == BN_CLICKED) {
                logic_->clicked(control->name);
            }
            return;
        case form::Kind::CheckBox:
            // A box the form draws reports the second click of a double click on its own.
            if (notification == BN_CLICKED ||
                (notification == BN_DOUBLECLICKED && isDrawnCheck(*control))) {
                // The argument is worked out first: clickCheck deals with the box, and its result
                // is the state the logic is told.
                logic_->ticked(control->name, controls_->clickCheck(from));
            }
            return;
        case form::Kind::Selector:
        case form::Kind::LineSelector:
            // The selection has already changed when this arrives, so CB_GETCURSEL gives the new
            // index, counted from 0: the third item is 2.
            if (notification == CBN_SELCHANGE) {
                logic_->picked(control->name,
                               static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0)));
            }
            return;
        default:
            return;
    }
}

}  // namespace kl720::form_win32
