#include "backuptool/window/backup_window.h"

#include <QCloseEvent>
#include <QTimer>

#include "settings/settings_files.h"
#include "windows_common/file_choice.h"
#include "windows_common/form_window.h"

namespace kl720::windows {

namespace {

constexpr QSize kOuterSize{812, 558};

}  // namespace

BackupWindow::BackupWindow(MessageBoxes& boxes)
    : boxes_(boxes),
      runBoxes_(boxes),
      form_(buildBackupForm(*this)),
      panel_(form_),
      progress_(panel_),
      selectors_(*form_.Port, *form_.Vitesse),
      guard_(new RunGuard(*this, runBoxes_)) {
    connectHandlers();
    FormCreate();
}

BackupWindow::~BackupWindow() {
    // The run works on this window's port and controls until its last step.
    guard_->waitForRunEnd();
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
    placeWindow(*this, kOuterSize);
    std::string folder;
    try {
        folder = currentFolder();
    } catch (const StandardError& error) {
        port_ = makeSystemSerialPort(ticks_, std::string());
        report(error);
        return;
    }
    // A COMn entry of the working folder is port n.
    port_ = makeSystemSerialPort(ticks_, folder);
    try {
        startUp(folder);
    } catch (const StandardError& error) {
        // The window opens all the same, without the steps after the failing one.
        report(error);
    }
}

void BackupWindow::startUp(const std::string& folder) {
    files_ = WorkingFiles::forProgram(Program::BackupTool, folder);
    readPortSetting(files_, selectors_, choices_);
    readSpeedSetting(files_, selectors_, choices_);
    openRememberedPort(*port_, choices_, runBoxes_);
    backupFile_ = readLastFile(files_);
    form_.Label1->showText(QString::fromStdString(files_.stage3File));
    form_.Label2->showText(QString::fromStdString(backupFile_));
    form_.Lb_adresse_ecrit0->showText(QString());
}

TransferRun BackupWindow::transferRun() {
    return TransferRun{*port_, panel_, runBoxes_, progress_, files_.stage3File, backupFile_};
}

void BackupWindow::Button1Click() {
    guard_->start([this] {
        reopenPortFromSelectors(*port_, selectors_, runBoxes_);
        TransferRun run = transferRun();
        runBackup(run);
    });
}

void BackupWindow::Fichier1Click() {
    guard_->start([this] {
        TransferRun run = transferRun();
        runBackup(run);
    });
}

void BackupWindow::Button2Click() {
    guard_->start([this] {
        TransferRun run = transferRun();
        runRestore(run);
    });
}

void BackupWindow::restitution1Click() {
    Button2Click();
}

void BackupWindow::Fichier2Click() {
    const auto chosen =
        chooseFile(this, {QStringLiteral("(*.sav)"), QStringLiteral("sav")}, backupFile_);
    if (!chosen || chosen->size() <= 3) {
        return;
    }
    backupFile_ = *chosen;
    try {
        saveSetting(files_.lastFileFile, backupFile_);
    } catch (const StandardError& error) {
        report(error);
        return;
    }
    form_.Label2->showText(QString::fromStdString(backupFile_));
}

void BackupWindow::exit1Click() {
    port_->close();
    close();
}

void BackupWindow::PortChange(int item) {
    try {
        pickPort(form_.Port->itemText(item).toStdString(), files_, *port_, choices_, runBoxes_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void BackupWindow::VitesseChange(int item) {
    try {
        pickSpeed(form_.Vitesse->itemText(item).toStdString(), files_, *port_, choices_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void BackupWindow::report(const StandardError& error) {
    boxes_.standardError(error.text());
}

void BackupWindow::closeEvent(QCloseEvent* event) {
    port_->close();
    event->accept();
}

void BackupWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame around the client area is known once the window is on the screen.
    QTimer::singleShot(0, this, [this] { placeWindow(*this, kOuterSize); });
}

QStringList BackupWindow::outcome() const {
    return {QStringLiteral("Lb_etat_boot: \"%1\"").arg(form_.Lb_etat_boot->text()),
            QStringLiteral("Lb_etat_flash: \"%1\"").arg(form_.Lb_etat_flash->text()),
            QStringLiteral("Gauge1: %1 %").arg(form_.Gauge1->value()),
            QStringLiteral("Gauge2: %1 %").arg(form_.Gauge2->value()),
            QStringLiteral("Lb_adresse_ecrit0: \"%1\"").arg(form_.Lb_adresse_ecrit0->text()),
            QStringLiteral("Edit1: \"%1\"").arg(form_.Edit1->text()),
            QStringLiteral("Fichier: %1").arg(QString::fromStdString(backupFile_))};
}

}  // namespace kl720::windows
