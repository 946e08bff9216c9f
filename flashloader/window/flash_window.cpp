#include "flashloader/window/flash_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "flashloader/download_types.h"
#include "flashloader/transfer_handlers.h"
#include "settings/settings_files.h"
#include "windows_common/file_choice.h"
#include "windows_common/form_window.h"

namespace kl720::windows {

namespace {

constexpr QSize kOuterSize{812, 630};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FlashWindow::FlashWindow(MessageBoxes& boxes)
    : boxes_(boxes),
      runBoxes_(boxes),
      form_(buildFlashForm(*this)),
      panel_(form_),
      progress_(panel_),
      selectors_(*form_.Port, *form_.Vitesse),
      guard_(new RunGuard(*this, runBoxes_)) {
    connectHandlers();
    FormCreate();
}

FlashWindow::~FlashWindow() {
    // The run works on this window's port and controls until its last step.
    guard_->waitForRunEnd();
}

void FlashWindow::connectHandlers() {
    connect(form_.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(form_.Fichier1, &QAction::triggered, this, [this] { Fichier1Click(); });
    connect(form_.Fichier2, &QAction::triggered, this, [this] { Fichier2Click(); });
    connect(form_.exit1, &QAction::triggered, this, [this] { exit1Click(); });
    // `activated` comes from the operator's picks only, never from the program's selections.
    connect(form_.Port, &QComboBox::activated, this, [this](int item) { PortChange(item); });
    connect(form_.Vitesse, &QComboBox::activated, this, [this](int item) { VitesseChange(item); });
    connect(form_.ComboB_choix_appli, &QComboBox::activated, this,
            [this](int item) { ComboB_choix_appliChange(item); });
    connect(form_.Chb_eff_sauv_base, &QCheckBox::clicked, this,
            [this](bool checked) { Chb_eff_sauv_baseClick(checked); });
    connect(form_.Chb_eff_sauv_appli, &QCheckBox::clicked, this,
            [this](bool checked) { Chb_eff_sauv_appliClick(checked); });
    for (int n = 0; n < kSectorCount; ++n) {
        connect(form_.Chb_wr_bloc[static_cast<std::size_t>(n)], &QCheckBox::clicked, this,
                [this, n](bool checked) { Chb_wr_blocClick(n, checked); });
    }
}

void FlashWindow::FormCreate() {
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

void FlashWindow::startUp(const std::string& folder) {
    files_ = WorkingFiles::forProgram(Program::FlashTerminal, folder);
    readPortSetting(files_, selectors_, choices_);
    readSpeedSetting(files_, selectors_, choices_);
    openRememberedPort(*port_, choices_, runBoxes_);

    downloadType_ = readDownloadType(files_);
    applyDownloadTypePresets(selection_, downloadType_);
    showSelection();

    applicationFile_ = readLastFile(files_);

    form_.Label1->showText(QString::fromStdString(files_.stage3File));
    form_.Label2->showText(QString::fromStdString(applicationFile_));
    form_.Lb_adresse_ecrit->showText(QStringLiteral("0"));

    fillTypeSelector();
}

void FlashWindow::fillTypeSelector() {
    QComboBox& selector = *form_.ComboB_choix_appli;
    const QSignalBlocker quiet(selector);
    // Filling the list does not change the text the selector shows.
    const QString formText = shownText(selector);
    for (std::string_view item : kDownloadTypeItems) {
        selector.addItem(fromUtf8(item));
    }
    if (downloadType_ < kDownloadTypeItems.size()) {
        showInSelector(selector, fromUtf8(kDownloadTypeItems[downloadType_]), downloadType_);
    } else {
        showInSelector(selector, formText, -1);
    }
}

void FlashWindow::showSelection() {
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        form_.Chb_wr_bloc[i]->setChecked(selection_.selected[i]);
        form_.Chb_wr_bloc[i]->setEnabled(selection_.enabled[i]);
    }
    form_.Chb_eff_sauv_base->setChecked(selection_.descriptorsChecked);
    form_.Chb_eff_sauv_base->setEnabled(selection_.descriptorsEnabled);
    form_.Chb_eff_sauv_appli->setChecked(selection_.applicationChecked);
    form_.Chb_eff_sauv_appli->setEnabled(selection_.applicationEnabled);
}

FlashRun FlashWindow::flashRun() {
    return FlashRun{*port_,          panel_,           runBoxes_,
                    progress_,       protectionTable_, files_.stage3File,
                    applicationFile_};
}

void FlashWindow::Button1Click() {
    guard_->start([this] {
        FlashRun run = flashRun();
        transferFromButton(run, selectors_);
    });
}

void FlashWindow::Fichier1Click() {
    guard_->start([this] {
        FlashRun run = flashRun();
        transferFromMenu(run);
    });
}

void FlashWindow::Fichier2Click() {
    const auto chosen =
        chooseFile(this, {QStringLiteral("(*.h86)"), QStringLiteral("h86")}, applicationFile_);
    if (!chosen || chosen->size() <= 3) {
        return;
    }
    applicationFile_ = *chosen;
    try {
        saveSetting(files_.lastFileFile, applicationFile_);
    } catch (const StandardError& error) {
        report(error);
        return;
    }
    form_.Label2->showText(QString::fromStdString(applicationFile_));
}

void FlashWindow::exit1Click() {
    close();
}

void FlashWindow::PortChange(int item) {
    try {
        pickPort(form_.Port->itemText(item).toStdString(), files_, *port_, choices_, runBoxes_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void FlashWindow::VitesseChange(int item) {
    try {
        pickSpeed(form_.Vitesse->itemText(item).toStdString(), files_, *port_, choices_);
    } catch (const StandardError& error) {
        report(error);
    }
}

void FlashWindow::ComboB_choix_appliChange(int item) {
    downloadType_ = static_cast<std::uint8_t>(item);
    try {
        saveDownloadType(files_, downloadType_);
    } catch (const StandardError& error) {
        report(error);
        return;
    }
    applyDownloadTypePresets(selection_, downloadType_);
    applyDescriptorEraseChoice(selection_, downloadType_);
    applyApplicationEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashWindow::Chb_eff_sauv_baseClick(bool checked) {
    selection_.descriptorsChecked = checked;
    applyDescriptorEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashWindow::Chb_eff_sauv_appliClick(bool checked) {
    selection_.applicationChecked = checked;
    applyApplicationEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashWindow::Chb_wr_blocClick(int sector, bool checked) {
    selection_.selected[static_cast<std::size_t>(sector)] = checked;
}

void FlashWindow::report(const StandardError& error) {
    boxes_.standardError(error.text());
}

void FlashWindow::closeEvent(QCloseEvent* event) {
    port_->close();
    event->accept();
}

void FlashWindow::keyPressEvent(QKeyEvent* event) {
    // Enter that the focused control leaves unused presses the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        form_.Button1->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FlashWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame around the client area is known once the window is on the screen.
    QTimer::singleShot(0, this, [this] { placeWindow(*this, kOuterSize); });
}

QStringList FlashWindow::outcome() const {
    QStringList lines;
    lines << QStringLiteral("Lb_etat_boot: \"%1\"").arg(form_.Lb_etat_boot->text())
          << QStringLiteral("Lb_etat_flash: \"%1\"").arg(form_.Lb_etat_flash->text())
          << QStringLiteral("Gauge1: %1 %").arg(form_.Gauge1->value())
          << QStringLiteral("Gauge2: %1 %").arg(form_.Gauge2->value())
          << QStringLiteral("Lb_adresse_ecrit: \"%1\"").arg(form_.Lb_adresse_ecrit->text());
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        lines << QStringLiteral("bloc %1 %2 %3 \"%4\"")
                     .arg(n, 2)
                     .arg(form_.Lb_adr_bloc[i]->text())
                     .arg(form_.Chb_wr_bloc[i]->isChecked() ? QStringLiteral("[x]")
                                                            : QStringLiteral("[ ]"))
                     .arg(form_.Lb_etat_bloc[i]->text());
    }
    return lines;
}

}  // namespace kl720::windows
