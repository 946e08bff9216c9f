#include "flashloader/window/flash_window.h"
#include "windows_common/program_main.h"

int main(int argc, char* argv[]) {
    using namespace kl720::gui;
    return runProgram<FlashWindow>(
        argc, argv,
        QString::fromUtf8(kl720::kFlashTerminalProfile.title.data(),
                          static_cast<qsizetype>(kl720::kFlashTerminalProfile.title.size())));
}
