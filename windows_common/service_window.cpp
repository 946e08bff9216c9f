/*
 * Gives a service window its serial line, its remembered file and its runs. startUp must come
 * first, since it makes the port and the selectors that the later handlers use. The pick handlers
 * pass a choice on to be saved and applied, and a StandardError there becomes a box instead of
 * leaving the handler. Runs go to the guard's worker thread and use runBoxes_, which brings each
 * box back to the GUI thread.
 */
#include "windows_common/service_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <iostream>

#include "settings/paths.h"
#include "settings/settings_files.h"
#include "windows_common/form_window.h"

namespace kl720::gui {

// The guard is handed runBoxes_ and display_, so both must stay declared before it.
ServiceWindow::ServiceWindow(MessageBoxes& boxes, const ProgramProfile& profile)
    : boxes_(boxes),
      runBoxes_(boxes, display_),
      profile_(profile),
      outerSize_(profile.outerWidth, profile.outerHeight),
      guard_(new RunGuard(*this, runBoxes_, display_)) {}

void ServiceWindow::startUp(const ServiceControls& controls) {
    controls_ = controls;
    selectors_.emplace(*controls.Port, *controls.Vitesse);
    placeWindow(*this, outerSize_);
    std::string folder;
    try {
        folder = currentFolder();
    } catch (const StandardError& error) {
        // Even without a folder a port object is needed, because closing the window calls it.
        port_ = makeSystemSerialPort(ticks_, std::string());
        report(error);
        return;
    }
    // A COMn entry of the working folder is port n.
    port_ = makeSystemSerialPort(ticks_, folder);
    try {
        // The files come first, because reading the settings and the remembered file depends on
        // them.
        files_ = WorkingFiles::forProgram(profile_.program, folder);
        openRememberedLine();
        startUpProgram();
    } catch (const StandardError& error) {
        // The window opens all the same, without the steps after the failing one.
        report(error);
    }
}

void ServiceWindow::openRememberedLine() {
    readPortSetting(files_, *selectors_, choices_);
    readSpeedSetting(files_, *selectors_, choices_);
    // The port is opened last, with the choices that the two reads above were given to fill in.
    openRememberedPort(*port_, choices_, runBoxes_);
}

void ServiceWindow::takeRememberedFile() {
    rememberedFile_ = readLastFile(files_);
    controls_.Label1->showText(QString::fromStdString(files_.stage3File));
    controls_.Label2->showText(QString::fromStdString(rememberedFile_));
}

void ServiceWindow::changePort(int item) {
    try {
        pickPort(controls_.Port->itemText(item).toStdString(), files_, *port_, choices_, runBoxes_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void ServiceWindow::changeSpeed(int item) {
    try {
        pickSpeed(controls_.Vitesse->itemText(item).toStdString(), files_, *port_, choices_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void ServiceWindow::chooseRememberedFile(const FileChoice& choice) {
    const auto chosen = chooseFile(this, choice, rememberedFile_);
    // No choice, or a name of three characters or fewer, changes nothing: "abc" is ignored and
    // "a.sav" is taken.
    if (!chosen || chosen->size() <= 3) {
        return;
    }
    rememberedFile_ = *chosen;
    try {
        saveSetting(files_.lastFileFile, rememberedFile_);
    } catch (const StandardError& error) {
        // The new file stays in use; the label keeps showing the one before.
        report(error);
        return;
    }
    controls_.Label2->showText(QString::fromStdString(rememberedFile_));
}

void ServiceWindow::startJournalledRun(JournalledOperation operation,
                                       std::function<void(JournalledRun&)> run) {
    startRun([this, operation, run = std::move(run)] {
        const std::string program(profile_.name);
        // This is already the worker thread, from which the selectors may be read. Their texts are
        // taken here, before the run itself begins.
        RunIdentity identity{program, operation, selectors_->portText(), selectors_->speedText(),
                             fullPathIn(files_.folder, rememberedFile_)};
        if (const auto problem =
                runJournalled(files_.journalFile, std::move(identity), runBoxes_, run)) {
            std::cerr << program << ": " << *problem << '\n';
        }
    });
}

void ServiceWindow::report(const StandardError& error) {
    boxes_.standardError(error.text());
}

void ServiceWindow::closeEvent(QCloseEvent* event) {
    port_->close();
    event->accept();
}

void ServiceWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame around the client area is known once the window is on the screen.
    QTimer::singleShot(0, this, [this] { placeWindow(*this, outerSize_); });
}

}  // namespace kl720::gui
