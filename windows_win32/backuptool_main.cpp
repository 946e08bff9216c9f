/*
 * Entry point that pairs the backup form's table and profile with its logic.
 */
#include <windows.h>

#include "window_logic/backup_form_logic.h"
#include "window_logic/backup_form_table.h"
#include "windows_win32/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    using namespace kl720;
    return win32::runFormProgram(
        form::backupFormTable(), kBackupToolProfile,
        [](form::FormView& view, form::WindowThread& thread, MessageBoxes& boxes) {
            // Runs once, after the view, thread and boxes exist; they outlive the logic.
            return std::make_unique<form::BackupFormLogic>(view, thread, boxes);
        },
        show);
}
