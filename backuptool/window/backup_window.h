#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>

#include "backuptool/transfer_run.h"
#include "backuptool/window/backup_form.h"
#include "backuptool/window/qt_transfer_panel.h"
#include "display/line_selectors.h"
#include "display/progress_pair.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "settings/standard_error.h"
#include "settings/working_files.h"
#include "windows_common/gui_thread_boxes.h"
#include "windows_common/qt_line_selectors.h"
#include "windows_common/run_guard.h"

namespace kl720::windows {

inline constexpr const char* kBackupApplicationTitle = "Sauvegarde - restitution";

// Form1, the backup tool's main window. Creating it runs the start-up in the process's current
// folder; closing it closes the serial port.
class BackupWindow : public QMainWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit BackupWindow(MessageBoxes& boxes);
    ~BackupWindow() override;

    const BackupForm& form() const { return form_; }
    const SerialPort& port() const { return *port_; }
    RunGuard& runGuard() { return *guard_; }
    bool busy() const { return guard_->busy(); }
    const std::string& backupFile() const { return backupFile_; }

    // What a run left on the window, one line per display, for the demo's printout.
    QStringList outcome() const;

  protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void startUp(const std::string& folder);
    void connectHandlers();

    void Button1Click();
    void Fichier1Click();
    void Button2Click();
    void restitution1Click();
    void Fichier2Click();
    void exit1Click();
    void PortChange(int item);
    void VitesseChange(int item);

    TransferRun transferRun();
    void report(const StandardError& error);

    MessageBoxes& boxes_;
    GuiThreadBoxes runBoxes_;
    SystemTick ticks_;
    BackupForm form_;
    QtTransferPanel panel_;
    ProgressPair progress_;
    QtLineSelectors selectors_;
    std::unique_ptr<SerialPort> port_;
    RunGuard* guard_;

    WorkingFiles files_;
    LineChoices choices_;
    std::string backupFile_;
};

}  // namespace kl720::windows
