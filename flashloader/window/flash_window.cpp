#include "flashloader/window/flash_window.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "flashloader/download_types.h"
#include "flashloader/selected_sectors.h"
#include "flashloader/transfer_handlers.h"

namespace kl720::gui {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FlashWindow::FlashWindow(MessageBoxes& boxes)
    : ServiceWindow(boxes, kFlashTerminalProfile),
      form_(buildFlashForm(*this)),
      panel_(form_, display()),
      progress_(panel_) {
    connectHandlers();
    FormCreate();
}

FlashWindow::~FlashWindow() {
    // The run works on this window's port and controls until its last step.
    waitForRunEnd();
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
    startUp({form_.Port, form_.Vitesse, form_.Label1, form_.Label2});
}

void FlashWindow::Button1Click() {
    transferFromButton();
}

void FlashWindow::Fichier1Click() {
    transferFromMenu();
}

void FlashWindow::Fichier2Click() {
    chooseApplicationFile();
}

void FlashWindow::exit1Click() {
    close();
}

void FlashWindow::PortChange(int item) {
    changePort(item);
}

void FlashWindow::VitesseChange(int item) {
    changeSpeed(item);
}

void FlashWindow::ComboB_choix_appliChange(int item) {
    changeDownloadType(item);
}

void FlashWindow::Chb_eff_sauv_baseClick(bool checked) {
    chooseDescriptorErase(checked);
}

void FlashWindow::Chb_eff_sauv_appliClick(bool checked) {
    chooseApplicationErase(checked);
}

void FlashWindow::Chb_wr_blocClick(int sector, bool checked) {
    selection_.selected[static_cast<std::size_t>(sector)] = checked;
}

void FlashWindow::startUpProgram() {
    downloadType_ = readDownloadType(files());
    applyDownloadTypePresets(selection_, downloadType_);
    showSelection();
    takeRememberedFile();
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

FlashRun FlashWindow::flashRun(MessageBoxes& boxes) {
    return FlashRun{serialPort(),       panel_,          boxes, progress_, protectionTable_,
                    files().stage3File, rememberedFile()};
}

void FlashWindow::transferFromButton() {
    startJournalledRun(JournalledOperation::Flash, [this](JournalledRun& journal) {
        journal.noteSectors(selectedSectorsText(panel_));
        FlashRun run = flashRun(journal.boxes());
        kl720::transferFromButton(run, selectors());
    });
}

void FlashWindow::transferFromMenu() {
    startJournalledRun(JournalledOperation::Flash, [this](JournalledRun& journal) {
        journal.noteSectors(selectedSectorsText(panel_));
        FlashRun run = flashRun(journal.boxes());
        kl720::transferFromMenu(run);
    });
}

void FlashWindow::chooseApplicationFile() {
    chooseRememberedFile({QStringLiteral("(*.h86)"), QStringLiteral("h86")});
}

void FlashWindow::changeDownloadType(int item) {
    downloadType_ = static_cast<std::uint8_t>(item);
    try {
        saveDownloadType(files(), downloadType_);
    } catch (const StandardError& error) {
        report(error);
        return;
    }
    applyTypePick(selection_, downloadType_);
    showSelection();
}

void FlashWindow::chooseDescriptorErase(bool checked) {
    selection_.descriptorsChecked = checked;
    applyDescriptorEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashWindow::chooseApplicationErase(bool checked) {
    selection_.applicationChecked = checked;
    applyApplicationEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashWindow::keyPressEvent(QKeyEvent* event) {
    // Enter that the focused control leaves unused presses the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        form_.Button1->click();
        return;
    }
    ServiceWindow::keyPressEvent(event);
}

}  // namespace kl720::gui
