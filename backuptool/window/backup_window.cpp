/*
 * Builds the window from its table, gathers its controls, then constructs the logic and attaches
 * it last.
 */
#include "backuptool/window/backup_window.h"

#include "form/backup_form_table.h"

namespace kl720::form_qt {

BackupWindow::BackupWindow(MessageBoxes& boxes)
    : QtFormWindow(boxes, kBackupToolProfile, form::backupFormTable()),
      form_(backupFormOf(widgets())),
      logic_(*this, windowThread(), boxes) {
    attach(logic_);
}

}  // namespace kl720::form_qt
