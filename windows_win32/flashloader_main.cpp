/*
 * Entry point that supplies the flash form's table, profile and logic to the shared startup.
 */
#include <windows.h>

#include "window_logic/flash_form_logic.h"
#include "window_logic/flash_form_table.h"
#include "windows_win32/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    using namespace kl720;
    // Blocks until the message loop ends; its result becomes the exit code.
    return win32::runFormProgram(
        form::flashFormTable(), kFlashTerminalProfile,
        [](form::FormView& view, form::WindowThread& thread, MessageBoxes& boxes) {
            return std::make_unique<form::FlashFormLogic>(view, thread, boxes);
        },
        show);
}
