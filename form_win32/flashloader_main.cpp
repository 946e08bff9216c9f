/*
 * Windows entry point: runs the flash terminal's form program, whose result becomes the exit code.
 */
#include <windows.h>

#include "form/form_program.h"
#include "form_win32/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    return kl720::form_win32::runFormProgram(kl720::form::flashTerminalProgram(), show);
}
