/*
 * Hands the flash window type, its title and the command line to the demo runner.
 */
#include "demo_driver/demo_program.h"
#include "flashloader/window/flash_window.h"

int main(int argc, char* argv[]) {
    return kl720::form_qt::runDemo<kl720::form_qt::FlashWindow>(argc, argv,
                                                        kl720::kFlashTerminalProfile.title);
}
