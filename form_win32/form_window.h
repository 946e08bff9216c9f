#pragma once

#include <windows.h>

#include <memory>

#include "form/form_logic.h"
#include "form/form_table.h"
#include "form/window_thread.h"
#include "form_win32/form_controls.h"
#include "system/program_profile.h"

namespace kl720::form_win32 {

// The top-level window of one form: its caption, its controls and menu, and the form's events
// handed to the window logic by the control's name. Made hidden; the logic places it and the
// program shows it.
class FormWindow {
  public:
    // The window's outer size is the profile's.
    FormWindow(const form::FormTable& table, const ProgramProfile& profile);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND handle() const { return handle_; }
    FormControls& controls() { return *controls_; }
    const FormControls& controls() const { return *controls_; }

    // Where the operator's clicks, picks and ticks go; `thread` tells whether a run lasts, while
    // which no command and no close request is taken.
    void connect(form::FormLogic& logic, form::WindowThread& thread);
    // The program's window ends the program's message loop when it goes; a test's does not.
    void quitWhenDestroyed(bool quit) { quitWhenDestroyed_ = quit; }

    // At the form's place on the screen, at the profile's outer size.
    void place();
    // As the close box: refused while a run lasts; otherwise the logic's FormClose, then the
    // window goes.
    void close();
    // The window and its first control of the focus order take the focus.
    void show(int how);

  private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND own, UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int notification, HWND from);
    HWND firstInFocusOrder() const;

    const ProgramProfile& profile_;
    HWND handle_ = nullptr;
    std::unique_ptr<FormControls> controls_;
    form::FormLogic* logic_ = nullptr;
    form::WindowThread* thread_ = nullptr;
    HWND lastFocus_ = nullptr;
    bool quitWhenDestroyed_ = false;
};

}  // namespace kl720::form_win32
