#include "backuptool/window/backup_window.h"

namespace kl720::gui {

namespace {}  // namespace

BackupWindow::BackupWindow(MessageBoxes& boxes)
    : ServiceWindow(boxes, kBackupToolProfile),
      form_(buildBackupForm(*this)),
      panel_(form_, display()),
      progress_(panel_) {
    connectHandlers();
    FormCreate();
}

BackupWindow::~BackupWindow() {
    // The run works on this window's port and controls until its last step.
    waitForRunEnd();
}

void BackupWindow::connectHandlers() {
    connect(form_.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(form_.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(form_.Fichier1, &QAction::triggered, this, [this] { Fichier1Click(); });
    connect(form_.restitution1, &QAction::triggered, this, [this] { restitution1Click(); });
    connect(form_.Fichier2, &QAction::triggered, this, [this] { Fichier2Click(); });
    connect(form_.exit1, &QAction::triggered, this, [this] { exit1Click(); });
    // `activated` comes from the operator's picks only, never from the program's selections.
    connect(form_.Port, &QComboBox::activated, this, [this](int item) { PortChange(item); });
    connect(form_.Vitesse, &QComboBox::activated, this, [this](int item) { VitesseChange(item); });
}

void BackupWindow::FormCreate() {
    startUp({form_.Port, form_.Vitesse, form_.Label1, form_.Label2});
}

void BackupWindow::Button1Click() {
    backupFromButton();
}

void BackupWindow::Fichier1Click() {
    backupFromMenu();
}

void BackupWindow::Button2Click() {
    restore();
}

void BackupWindow::restitution1Click() {
    restore();
}

void BackupWindow::Fichier2Click() {
    chooseBackupFile();
}

void BackupWindow::exit1Click() {
    closePortThenWindow();
}

void BackupWindow::PortChange(int item) {
    changePort(item);
}

void BackupWindow::VitesseChange(int item) {
    changeSpeed(item);
}

void BackupWindow::startUpProgram() {
    takeRememberedFile();
    form_.Lb_adresse_ecrit0->showText(QString());
}

TransferRun BackupWindow::transferRun(MessageBoxes& boxes) {
    return TransferRun{serialPort(),       panel_,          boxes, progress_,
                       files().stage3File, rememberedFile()};
}

void BackupWindow::backupFromButton() {
    // Only this trigger reopens the port, from what the selectors show now.
    startJournalledRun(JournalledOperation::Backup, [this](JournalledRun& journal) {
        reopenPortFromSelectors(serialPort(), selectors(), journal.boxes());
        TransferRun run = transferRun(journal.boxes());
        runBackup(run);
    });
}

void BackupWindow::backupFromMenu() {
    startJournalledRun(JournalledOperation::Backup, [this](JournalledRun& journal) {
        TransferRun run = transferRun(journal.boxes());
        runBackup(run);
    });
}

void BackupWindow::restore() {
    startJournalledRun(JournalledOperation::Restore, [this](JournalledRun& journal) {
        TransferRun run = transferRun(journal.boxes());
        runRestore(run);
    });
}

void BackupWindow::chooseBackupFile() {
    chooseRememberedFile({QStringLiteral("(*.sav)"), QStringLiteral("sav")});
}

void BackupWindow::closePortThenWindow() {
    // Closing the window closes the port again, which does nothing then.
    serialPort().close();
    close();
}

}  // namespace kl720::gui
