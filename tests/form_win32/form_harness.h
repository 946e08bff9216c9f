#pragma once

// One form's Win32 window with its GUI thread and view, its events recorded instead of handled,
// for the tests of the Win32 windows.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/recording_boxes.h"
#include "form/form_logic.h"
#include "form/form_table.h"
#include "form_win32/form_window.h"
#include "form_win32/win32_form_view.h"
#include "form_win32/win32_window_thread.h"
#include "system/program_profile.h"

namespace kl720::test {

// UTF-8 to UTF-16 the test's own way, apart from the windows' conversion.
inline std::wstring utf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(
                          CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(),
                          static_cast<int>(wide.size()));
    return wide;
}

inline std::wstring textOf(HWND handle) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(handle, text, 1024);
    return text;
}

// The window's place in its parent's client area.
inline RECT placeOf(HWND handle) {
    RECT place{};
    ::GetWindowRect(handle, &place);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Every event the window hands its logic, as "clicked Button1", "picked Port 2",
// "ticked Chb_eff_sauv_base 1", "create", "close".
class RecordingLogic : public form::FormLogic {
  public:
    void FormCreate() override { events.push_back("create"); }
    void clicked(std::string_view control) override {
        events.push_back("clicked " + std::string(control));
    }
    void picked(std::string_view control, int item) override {
        events.push_back("picked " + std::string(control) + " " + std::to_string(item));
    }
    void ticked(std::string_view control, bool checked) override {
        events.push_back("ticked " + std::string(control) + " " + (checked ? "1" : "0"));
    }
    void FormClose() override { events.push_back("close"); }

    std::vector<std::string> events;
};

// Boxes that record what they show, on which thread, and run `onShow` first (on the thread that
// shows them) so that a test can look at the window as the box would find it.
class ObservingBoxes : public RecordingBoxes {
  public:
    void failure(std::string_view text, std::string_view caption) override {
        observe();
        RecordingBoxes::failure(text, caption);
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        observe();
        return RecordingBoxes::question(text, caption, icon);
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        observe();
        RecordingBoxes::plainNotice(text, caption);
    }
    void standardError(std::string_view text) override {
        observe();
        RecordingBoxes::standardError(text);
    }

    std::function<void()> onShow;
    std::vector<DWORD> threads;

  private:
    void observe() {
        threads.push_back(::GetCurrentThreadId());
        if (onShow) {
            onShow();
        }
    }
};

// The window of `table`, shown without taking the desktop's focus, its events recorded.
struct FormHarness {
    FormHarness(const form::FormTable& table, const ProgramProfile& profile)
        : window(table, profile), thread(window.controls(), boxes), view(window) {
        window.connect(logic, thread);
        ::ShowWindow(window.handle(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(window.handle());
        pump();
    }

    HWND handle(std::string_view name) const { return window.controls().handle(name); }

    // Every message waiting now goes through the program's own loop step.
    void pump() {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            thread.deliver(message);
        }
    }

    // The program's loop step until `done` holds; false if it never does (a test's safety net,
    // never a measure of speed).
    bool pumpUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            pump();
        }
        return true;
    }

    form_win32::FormWindow window;
    ObservingBoxes boxes;
    form_win32::Win32WindowThread thread;
    form_win32::Win32FormView view;
    RecordingLogic logic;
};

}  // namespace kl720::test
