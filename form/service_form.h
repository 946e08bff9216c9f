#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/message_boxes.h"
#include "form/form_logic.h"
#include "form/form_view.h"
#include "form/view_line_selectors.h"
#include "form/window_thread.h"
#include "journal/journalled_run.h"
#include "line_setup/line_settings.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "system/program_profile.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720::form {

// Makes a window's serial port for its working folder. The system's port is the one that
// windows use; tests give a scripted one.
using PortMaker =
    std::function<std::unique_ptr<SerialPort>(TickSource& ticks, const std::string& folder)>;

// Form1's logic as both programs have it: the serial line chosen with Port and Vitesse, one
// remembered file chosen from the menu, the runs on the worker thread, and the serial port
// closed with the window. Everything here runs on the GUI thread unless it says otherwise.
class ServiceForm : public FormLogic {
  public:
    const SerialPort& port() const { return *port_; }
    bool busy() const { return thread_.busy(); }
    const std::string& rememberedFile() const { return rememberedFile_; }

    // The start-up in the process's current folder: the window placed, the port and speed
    // settings read and the remembered port opened, then the program's own steps. A failing
    // step is reported and the window opens without the steps after it.
    void FormCreate() override;
    void FormClose() override;

  protected:
    // `boxes` shows what the operator must see or answer, on the GUI thread; `profile` gives
    // the program's files and title; `makePort` the port (the system's when empty).
    ServiceForm(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                const ProgramProfile& profile, PortMaker makePort);

    // The program's steps after the line's; they may throw StandardError.
    virtual void startUpProgram() = 0;
    // A start-up step: the remembered file read, then it and the monitor file shown.
    void takeRememberedFile();

    // The operator's picks in Port and Vitesse, saved and applied to the port.
    void PortChange(int item);
    void VitesseChange(int item);
    // The file dialog; the file chosen becomes the remembered file, saved, then shown.
    void chooseRememberedFile(const FileChoice& choice);

    // Starts `run` on the worker thread as one line of the run journal: `operation` on the
    // remembered file, over the port and speed the selectors show. The run shows its boxes
    // through the journalled run's; a journal that cannot be written is one line on standard
    // error, and no box. Does nothing while a run lasts.
    void startJournalledRun(JournalledOperation operation, std::function<void(JournalledRun&)> run);
    void report(const StandardError& error);

    FormView& view() { return view_; }
    WindowThread& thread() { return thread_; }
    SerialPort& serialPort() { return *port_; }
    const WorkingFiles& files() const { return files_; }
    const LineSelectors& selectors() const { return selectors_; }

  private:
    void openRememberedLine();

    FormView& view_;
    WindowThread& thread_;
    MessageBoxes& boxes_;
    const ProgramProfile& profile_;
    SystemTick ticks_;
    PortMaker makePort_;
    std::unique_ptr<SerialPort> port_;
    ViewLineSelectors selectors_;
    WorkingFiles files_;
    LineChoices choices_;
    std::string rememberedFile_;
};

}  // namespace kl720::form
