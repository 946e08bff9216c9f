/*
 * Turns the events of the flash terminal's window into actions: clicks start a run or choose a
 * file, picks set the line and the download type, ticks change what is to be erased and written.
 * selection_ holds the state of the check boxes, and showSelection() carries it both to the view
 * and to panel_, where a run reads the sectors. A run borrows members of this object, so they must
 * outlive it.
 */
#include "form/flash_form_logic.h"

#include "flashloader/download_types.h"
#include "flashloader/selected_sectors.h"
#include "flashloader/transfer_handlers.h"
#include "form/flash_control_names.h"
#include "system/remembered_choices.h"

namespace kl720::form {

namespace {

// The sector whose selection box is named `control`, or -1.
int sectorOfBox(std::string_view control) {
    // The name must match whole: "Chb_wr_bloc3" gives 3, while a name that fits no sector's box
    // gives -1, which ticked() ignores.
    for (int n = 0; n < kSectorCount; ++n) {
        if (control == flash_controls::sectorBoxName(n)) {
            return n;
        }
    }
    return -1;
}

}  // namespace

// Members are built in the order the header declares them, not in the order written here: panel_
// must stay declared before progress_, which is built on it.
FlashFormLogic::FlashFormLogic(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                               PortMaker makePort)
    : ServiceForm(view, thread, boxes, kFlashTerminalProfile, std::move(makePort)),
      panel_(thread),
      progress_(panel_) {}

FlashFormLogic::~FlashFormLogic() {
    // The wait has to be here and not in a base destructor: panel_, progress_ and protectionTable_
    // are destroyed before the base's destructor starts, and a run may still be using them.
    thread().waitForRunEnd();
}

void FlashFormLogic::clicked(std::string_view control) {
    if (control == flash_controls::Button1) {
        Button1Click();
    } else if (control == flash_controls::Fichier1) {
        Fichier1Click();
    } else if (control == flash_controls::Fichier2) {
        Fichier2Click();
    } else if (control == flash_controls::exit1) {
        exit1Click();
    }
}

void FlashFormLogic::picked(std::string_view control, int item) {
    if (control == flash_controls::Port) {
        PortChange(item);
    } else if (control == flash_controls::Vitesse) {
        VitesseChange(item);
    } else if (control == flash_controls::ComboB_choix_appli) {
        ComboB_choix_appliChange(item);
    }
}

void FlashFormLogic::ticked(std::string_view control, bool checked) {
    if (control == flash_controls::Chb_eff_sauv_base) {
        Chb_eff_sauv_baseClick(checked);
    } else if (control == flash_controls::Chb_eff_sauv_appli) {
        Chb_eff_sauv_appliClick(checked);
    } else if (const int sector = sectorOfBox(control); sector >= 0) {
        Chb_wr_blocClick(sector, checked);
    }
}

void FlashFormLogic::startUpProgram() {
    // The saved type comes first: the presets are computed from it, and fillTypeSelector() looks
    // up its text with it.
    downloadType_ = readDownloadType(files());
    applyDownloadTypePresets(selection_, downloadType_);
    showSelection();
    takeRememberedFile();
    view().showText(flash_controls::Lb_adresse_ecrit, "0");
    fillTypeSelector();
}

void FlashFormLogic::fillTypeSelector() {
    const auto types = kFlashTerminalProfile.downloadTypes;
    // Filling the list does not change the text the selector shows.
    const std::string formText = view().selectorText(flash_controls::ComboB_choix_appli);
    view().fillSelector(flash_controls::ComboB_choix_appli, {types.begin(), types.end()});
    // A saved type beyond the list has no text to show: with 4 types, 0 to 3 are shown by name,
    // and 7 puts back the form's own text with -1, no item picked.
    if (downloadType_ < types.size()) {
        view().showInSelector(flash_controls::ComboB_choix_appli, types[downloadType_],
                              downloadType_);
    } else {
        view().showInSelector(flash_controls::ComboB_choix_appli, formText, -1);
    }
}

void FlashFormLogic::showSelection() {
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        view().showCheck(flash_controls::sectorBoxName(n), selection_.selected[i],
                         selection_.enabled[i]);
        // Keeps the panel's copy equal to selection_. Without this, a run would go by the sectors
        // as they were before the presets or the erase choices changed them.
        panel_.keepSelection(n, selection_.selected[i]);
    }
    view().showCheck(flash_controls::Chb_eff_sauv_base, selection_.descriptorsChecked,
                     selection_.descriptorsEnabled);
    view().showCheck(flash_controls::Chb_eff_sauv_appli, selection_.applicationChecked,
                     selection_.applicationEnabled);
}

FlashRun FlashFormLogic::flashRun(JournalledRun& journal) {
    // The braces fill FlashRun by position, so this order must follow its declaration. The run
    // uses the journal's objects and must not outlive the journal; the handlers below create and
    // use it within one call.
    return FlashRun{serialPort(),     panel_,
                    journal.boxes(),  progress_,
                    protectionTable_, files().stage3File,
                    rememberedFile(), &journal.instrumentState(),
                    journal.files()};
}

void FlashFormLogic::Button1Click() {
    startJournalledRun(JournalledOperation::Flash, [this](JournalledRun& journal) {
        // The sectors are taken from panel_, whose atomic flags can be read outside the GUI
        // thread, and are noted before the transfer starts.
        journal.noteSectors(selectedSectorsText(panel_));
        FlashRun run = flashRun(journal);
        transferFromButton(run, selectors());
    });
}

void FlashFormLogic::Fichier1Click() {
    startJournalledRun(JournalledOperation::Flash, [this](JournalledRun& journal) {
        journal.noteSectors(selectedSectorsText(panel_));
        FlashRun run = flashRun(journal);
        transferFromMenu(run, selectors());
    });
}

void FlashFormLogic::Fichier2Click() {
    chooseRememberedFile({"(*.h86)", "h86"});
}

void FlashFormLogic::exit1Click() {
    view().closeWindow();
}

void FlashFormLogic::ComboB_choix_appliChange(int item) {
    // The type is kept in one byte, so an item outside 0 to 255 is refused before the cast: 256
    // would turn into type 0, and -1, no item, into 255.
    if (item < 0 || item > 0xFF) {
        return;
    }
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

void FlashFormLogic::Chb_eff_sauv_baseClick(bool checked) {
    selection_.descriptorsChecked = checked;
    // The choice is stored first because the rule works on selection_; the full redraw then brings
    // whatever the rule changed to the window and to panel_.
    applyDescriptorEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashFormLogic::Chb_eff_sauv_appliClick(bool checked) {
    selection_.applicationChecked = checked;
    applyApplicationEraseChoice(selection_, downloadType_);
    showSelection();
}

void FlashFormLogic::Chb_wr_blocClick(int sector, bool checked) {
    selection_.selected[static_cast<std::size_t>(sector)] = checked;
    // No redraw is needed, as the box already shows the operator's click; but both copies must
    // change, or the next showSelection() would undo the tick.
    panel_.keepSelection(sector, checked);
}

}  // namespace kl720::form
