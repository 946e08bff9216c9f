#pragma once

#include <QComboBox>
#include <QMainWindow>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/journalled_run.h"
#include "display/line_selectors.h"
#include "display/message_boxes.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "settings/program_profile.h"
#include "settings/standard_error.h"
#include "settings/working_files.h"
#include "windows_common/display_queue.h"
#include "windows_common/file_choice.h"
#include "windows_common/form_controls.h"
#include "windows_common/gui_thread_boxes.h"
#include "windows_common/qt_line_selectors.h"
#include "windows_common/run_guard.h"

namespace kl720::gui {

// The controls that both forms hold under the same names.
struct ServiceControls {
    QComboBox* Port;
    QComboBox* Vitesse;
    FormLabel* Label1;  // the monitor file
    FormLabel* Label2;  // the remembered file: the application or the backup image
};

// Form1 as both programs have it: the serial line chosen with Port and Vitesse, one remembered
// file chosen from the menu, the run guard, and the serial port closed with the window. A
// program's window builds its form, then runs the start-up from its constructor's body.
class ServiceWindow : public QMainWindow {
  public:
    const SerialPort& port() const { return *port_; }
    RunGuard& runGuard() { return *guard_; }
    bool busy() const { return guard_->busy(); }

  protected:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    // `profile` gives the program's files, title and window size.
    ServiceWindow(MessageBoxes& boxes, const ProgramProfile& profile);

    // The start-up in the process's current folder, on the form's `controls`: the window placed,
    // the port and speed settings read and the remembered port opened, then the program's own
    // steps. A failing step is reported and the window opens without the steps after it.
    void startUp(const ServiceControls& controls);
    // The program's steps after the line's; they may throw StandardError.
    virtual void startUpProgram() = 0;
    // A start-up step: the remembered file read, then it and the monitor file shown.
    void takeRememberedFile();

    // The operator's picks in Port and Vitesse, saved and applied to the port.
    void changePort(int item);
    void changeSpeed(int item);
    // The file dialog; the file chosen becomes the remembered file, saved, then shown.
    void chooseRememberedFile(const FileChoice& choice);

    // Starts `run` on the worker thread; does nothing while a run lasts.
    void startRun(std::function<void()> run) { guard_->start(std::move(run)); }
    // Starts `run` as above as one line of the run journal: `operation` on the remembered file,
    // over the port and speed the selectors show. The run shows its boxes through the journalled
    // run's; a journal that cannot be written is one line on standard error, and no box.
    void startJournalledRun(JournalledOperation operation, std::function<void(JournalledRun&)> run);
    // A window calls this before the state its runs work on goes away.
    void waitForRunEnd() { guard_->waitForRunEnd(); }
    void report(const StandardError& error);

    SerialPort& serialPort() { return *port_; }
    // The boxes a run's worker thread may call.
    MessageBoxes& runBoxes() { return runBoxes_; }
    // What carries a run's display changes to this window's controls.
    DisplayQueue& display() { return display_; }
    const WorkingFiles& files() const { return files_; }
    const LineSelectors& selectors() const { return *selectors_; }
    const std::string& rememberedFile() const { return rememberedFile_; }

    void closeEvent(QCloseEvent* event) override;  // FormClose
    void showEvent(QShowEvent* event) override;

  private:
    void openRememberedLine();

    MessageBoxes& boxes_;
    DisplayQueue display_;
    GuiThreadBoxes runBoxes_;
    SystemTick ticks_;
    const ProgramProfile& profile_;
    QSize outerSize_;
    std::unique_ptr<SerialPort> port_;
    RunGuard* guard_;

    ServiceControls controls_{};
    // Made with the form's controls, which the program's window builds after this base.
    std::optional<QtLineSelectors> selectors_;
    WorkingFiles files_;
    LineChoices choices_;
    std::string rememberedFile_;
};

}  // namespace kl720::gui
