/*
 * Runs the flash terminal by giving runProgram the window type and the profile's title.
 */
#include "flashloader/window/flash_window.h"
#include "form_qt/program_main.h"

int main(int argc, char* argv[]) {
    return kl720::form_qt::runProgram<kl720::form_qt::FlashWindow>(argc, argv,
                                                           kl720::kFlashTerminalProfile.title);
}
