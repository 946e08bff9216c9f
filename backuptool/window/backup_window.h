#pragma once

#include <string>

#include "backuptool/window/backup_form.h"
#include "form/backup_form_logic.h"
#include "form_qt/form_window.h"

namespace kl720::form_qt {

// Form1, the backup tool's main window. Creating it runs the start-up in the process's current
// folder; closing it closes the serial port.
class BackupWindow : public QtFormWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit BackupWindow(MessageBoxes& boxes);

    const BackupForm& form() const { return form_; }
    const SerialPort& port() const { return logic_.port(); }
    const std::string& backupFile() const { return logic_.backupFile(); }

  private:
    BackupForm form_;
    form::BackupFormLogic logic_;
};

}  // namespace kl720::form_qt
