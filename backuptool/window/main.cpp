#include "backuptool/window/backup_window.h"
#include "windows_common/program_main.h"

int main(int argc, char* argv[]) {
    using namespace kl720::gui;
    return runProgram<BackupWindow>(
        argc, argv,
        QString::fromUtf8(kl720::kBackupToolProfile.title.data(),
                          static_cast<qsizetype>(kl720::kBackupToolProfile.title.size())));
}
