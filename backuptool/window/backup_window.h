#pragma once

#include <string>

#include "backuptool/transfer_run.h"
#include "backuptool/window/backup_form.h"
#include "backuptool/window/qt_transfer_panel.h"
#include "display/progress_pair.h"
#include "windows_common/service_window.h"

namespace kl720::gui {

// Form1, the backup tool's main window. Creating it runs the start-up in the process's current
// folder; closing it closes the serial port.
class BackupWindow : public ServiceWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit BackupWindow(MessageBoxes& boxes);
    ~BackupWindow() override;

    const BackupForm& form() const { return form_; }
    const std::string& backupFile() const { return rememberedFile(); }

  protected:
    void startUpProgram() override;

  private:
    void connectHandlers();

    // The form's handlers.
    void FormCreate();
    void Button1Click();
    void Fichier1Click();
    void Button2Click();
    void restitution1Click();
    void Fichier2Click();
    void exit1Click();
    void PortChange(int item);
    void VitesseChange(int item);

    // What they do.
    void backupFromButton();
    void backupFromMenu();
    void restore();
    void chooseBackupFile();
    void closePortThenWindow();

    TransferRun transferRun(MessageBoxes& boxes);

    BackupForm form_;
    QtTransferPanel panel_;
    ProgressPair progress_;
};

}  // namespace kl720::gui
