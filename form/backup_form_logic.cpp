/*
 * Maps the backup tool's control names to handlers and starts backups and restores as journalled
 * runs. A run first settles the port, then bundles port, panel, progress and files into a
 * TransferRun for runBackup or runRestore. The button and menu backups differ only in how they
 * treat the port; both restore triggers share restore().
 */
#include "form/backup_form_logic.h"

#include "form/backup_control_names.h"
#include "system/kept_files.h"

namespace kl720::form {

BackupFormLogic::BackupFormLogic(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                                 PortMaker makePort)
    : ServiceForm(view, thread, boxes, kBackupToolProfile, std::move(makePort)),
      panel_(thread),
      progress_(panel_) {}

// The wait has to be in this body: panel_ and progress_ are destroyed right after it, while a run
// still in progress would be using them.
BackupFormLogic::~BackupFormLogic() {
    thread().waitForRunEnd();
}

// Names are compared by content, and a control that is not listed here is ignored without an
// error.
void BackupFormLogic::clicked(std::string_view control) {
    if (control == backup_controls::Button1) {
        Button1Click();
    } else if (control == backup_controls::Button2) {
        Button2Click();
    } else if (control == backup_controls::Fichier1) {
        Fichier1Click();
    } else if (control == backup_controls::restitution1) {
        restitution1Click();
    } else if (control == backup_controls::Fichier2) {
        Fichier2Click();
    } else if (control == backup_controls::exit1) {
        exit1Click();
    }
}

void BackupFormLogic::picked(std::string_view control, int item) {
    if (control == backup_controls::Port) {
        PortChange(item);
    } else if (control == backup_controls::Vitesse) {
        VitesseChange(item);
    }
}

void BackupFormLogic::startUpProgram() {
    takeRememberedFile();
    view().showText(backup_controls::Lb_adresse_ecrit0, "");
}

TransferRun BackupFormLogic::transferRun(JournalledRun& journal) {
    // The image never replaces a file either program reads or keeps: a monitor, the application,
    // the journal.
    return TransferRun{serialPort(),
                       panel_,
                       journal.boxes(),
                       progress_,
                       files().stage3File,
                       rememberedFile(),
                       &journal.instrumentState(),
                       keptWorkingFiles(files().folder),
                       journal.files()};
}

void BackupFormLogic::Button1Click() {
    // Only this trigger reopens the port, from what the selectors show now.
    startJournalledRun(JournalledOperation::Backup, [this](JournalledRun& journal) {
        reopenPortFromSelectors(serialPort(), selectors(), journal.boxes());
        TransferRun run = transferRun(journal);
        // The image is noted only once runBackup has returned; an exception from it skips the
        // note.
        journal.noteWrittenImage(runBackup(run));
    });
}

void BackupFormLogic::Fichier1Click() {
    startJournalledRun(JournalledOperation::Backup, [this](JournalledRun& journal) {
        // A port that is still there keeps its present settings, even if the selectors now show
        // others.
        reopenPortIfGone(serialPort(), selectors(), journal.boxes());
        TransferRun run = transferRun(journal);
        journal.noteWrittenImage(runBackup(run));
    });
}

void BackupFormLogic::Button2Click() {
    restore();
}

void BackupFormLogic::restitution1Click() {
    restore();
}

void BackupFormLogic::restore() {
    startJournalledRun(JournalledOperation::Restore, [this](JournalledRun& journal) {
        reopenPortIfGone(serialPort(), selectors(), journal.boxes());
        TransferRun run = transferRun(journal);
        // Unlike a backup, a restore gives the journal no written image to note.
        runRestore(run);
    });
}

void BackupFormLogic::Fichier2Click() {
    chooseRememberedFile({"(*.sav)", "sav"});
}

void BackupFormLogic::exit1Click() {
    // Closing the window closes the port again, which does nothing then.
    serialPort().close();
    view().closeWindow();
}

}  // namespace kl720::form
