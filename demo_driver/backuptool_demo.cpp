#include "backuptool/window/backup_window.h"
#include "demo_driver/demo_program.h"

int main(int argc, char* argv[]) {
    return kl720::form_qt::runDemo<kl720::form_qt::BackupWindow>(argc, argv,
                                                         kl720::kBackupToolProfile.title);
}
