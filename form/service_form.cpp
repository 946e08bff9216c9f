/*
 * Carries a service window from start-up to close: it settles the working folder, makes the port
 * and loads the remembered line, then handles the operator's picks and starts journalled runs. The
 * port, the selectors, the choices and the remembered file are shared by these steps, and
 * FormCreate must come first because it makes port_. A StandardError caught here ends in a box,
 * while a journal problem goes to standard error.
 */
#include "form/service_form.h"

#include <iostream>

#include "backuptool/backup_image.h"
#include "form/common_control_names.h"
#include "link/hex_record_scanner.h"
#include "system/paths.h"
#include "system/remembered_choices.h"
#include "system/settings_files.h"

namespace kl720::form {

ServiceForm::ServiceForm(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                         const ProgramProfile& profile, PortMaker makePort)
    : view_(view),
      thread_(thread),
      boxes_(boxes),
      profile_(profile),
      makePort_(std::move(makePort)),
      selectors_(view, thread) {
    if (!makePort_) {
        makePort_ = [](TickSource& ticks, const std::string& folder) {
            return makeSystemSerialPort(ticks, folder);
        };
    }
}

void ServiceForm::FormCreate() {
    view_.placeWindow();
    std::string folder;
    try {
        folder = currentFolder();
    } catch (const StandardError& error) {
        // A port is made even without a folder, because port() and serialPort() dereference port_
        // unchecked; the maker then gets an empty folder name.
        port_ = makePort_(ticks_, std::string());
        report(error);
        return;
    }
    // A COMn entry of the working folder is port n.
    port_ = makePort_(ticks_, folder);
    try {
        // The order matters: files_ names the settings that the next step reads, and the first
        // throw skips the rest, so a failure in the remembered line also leaves out
        // startUpProgram.
        files_ = WorkingFiles::forProgram(profile_.program, folder);
        openRememberedLine();
        startUpProgram();
    } catch (const StandardError& error) {
        // The window opens all the same, without the steps after the failing one.
        report(error);
    }
}

void ServiceForm::openRememberedLine() {
    readPortSetting(files_, selectors_, choices_);
    readSpeedSetting(files_, selectors_, choices_);
    // The port is opened from choices_, so both settings are read before it.
    openRememberedPort(*port_, choices_, thread_.runBoxes());
}

void ServiceForm::takeRememberedFile() {
    rememberedFile_ = readLastFile(files_);
    view_.showText(common_controls::Label1, files_.stage3File);
    view_.showText(common_controls::Label2, rememberedFile_);
}

void ServiceForm::PortChange(int item) {
    // An index outside the list, such as -1 for no item, is ignored, so kPortItems is never read
    // out of bounds.
    if (item < 0 || static_cast<std::size_t>(item) >= kPortItems.size()) {
        return;
    }
    try {
        pickPort(std::string(kPortItems[static_cast<std::size_t>(item)]), files_, *port_, choices_,
                 thread_.runBoxes());
    } catch (const StandardError& error) {
        report(error);
    }
}

void ServiceForm::VitesseChange(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= kSpeedItems.size()) {
        return;
    }
    try {
        pickSpeed(std::string(kSpeedItems[static_cast<std::size_t>(item)]), files_, *port_,
                  choices_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void ServiceForm::chooseRememberedFile(const FileChoice& choice) {
    const auto chosen = view_.chooseFile(choice, rememberedFile_);
    // A path of three bytes or fewer, such as "a.h", is treated like a cancel: neither the
    // remembered file nor its setting changes.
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
    view_.showText(common_controls::Label2, rememberedFile_);
}

void ServiceForm::startJournalledRun(JournalledOperation operation,
                                     std::function<void(JournalledRun&)> run) {
    if (thread_.busy()) {
        return;
    }
    // What the run names is read now, on the GUI thread, as the operator sees it.
    RunIdentity identity{std::string(profile_.name), operation, selectors_.portText(),
                         selectors_.speedText(), fullPathIn(files_.folder, rememberedFile_)};
    // A longer image's first 8704 bytes; the whole application.
    identity.fileExtent = operation == JournalledOperation::Flash ? kHexFileExtent : kImageExtent;
    identity.monitor = files_.stage3File;
    // The closure owns the identity and the run, since they must outlast this call; mutable lets
    // the identity be moved into the journal. It also holds `this`, so the form must outlive the
    // run.
    thread_.startRun([this, identity = std::move(identity), run = std::move(run)]() mutable {
        // The journal digests the file as the run reads it, once.
        RunFiles runFiles;
        // runFiles stays on the worker's stack until runJournalled returns, so the pointer is
        // valid throughout that call.
        identity.files = &runFiles;
        if (const auto problem =
                runJournalled(files_.journalFile, std::move(identity), thread_.runBoxes(), run)) {
            std::cerr << profile_.name << ": " << *problem << '\n';
        }
    });
}

void ServiceForm::report(const StandardError& error) {
    boxes_.standardError(error.text());
}

void ServiceForm::FormClose() {
    // port_ is still null if the window closes before FormCreate has made it.
    if (port_) {
        port_->close();
    }
}

}  // namespace kl720::form
