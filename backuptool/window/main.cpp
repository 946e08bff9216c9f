/*
 * Starts the backup window through runProgram, whose result becomes the process's exit status.
 */
#include "backuptool/window/backup_window.h"
#include "windows_qt/program_main.h"

int main(int argc, char* argv[]) {
    return kl720::gui::runProgram<kl720::gui::BackupWindow>(argc, argv,
                                                            kl720::kBackupToolProfile.title);
}
