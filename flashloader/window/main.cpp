#include "flashloader/window/flash_window.h"
#include "windows_qt/program_main.h"

int main(int argc, char* argv[]) {
    return kl720::gui::runProgram<kl720::gui::FlashWindow>(argc, argv,
                                                           kl720::kFlashTerminalProfile.title);
}
