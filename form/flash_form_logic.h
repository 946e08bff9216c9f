#pragma once

#include <cstdint>

#include "display/progress_pair.h"
#include "flashloader/flash_run.h"
#include "flashloader/sector_selection.h"
#include "form/form_panels.h"
#include "form/service_form.h"

namespace kl720::form {

// The flash terminal's window logic: Form1's handlers on the form of flashFormTable().
class FlashFormLogic : public ServiceForm {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    // `makePort` gives the port, the system's when empty.
    FlashFormLogic(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                   PortMaker makePort = {});
    // The run works on this logic's port and panel until its last step.
    ~FlashFormLogic() override;

    const std::string& applicationFile() const { return rememberedFile(); }
    const SectorSelection& selection() const { return selection_; }
    std::uint8_t downloadType() const { return downloadType_; }
    // What the flash runs of this window show and read.
    FlashPanel& panel() { return panel_; }

    void clicked(std::string_view control) override;
    void picked(std::string_view control, int item) override;
    void ticked(std::string_view control, bool checked) override;

  protected:
    void startUpProgram() override;

  private:
    // The form's handlers.
    void Button1Click();
    void Fichier1Click();
    void Fichier2Click();
    void exit1Click();
    void ComboB_choix_appliChange(int item);
    void Chb_eff_sauv_baseClick(bool checked);
    void Chb_eff_sauv_appliClick(bool checked);
    void Chb_wr_blocClick(int sector, bool checked);

    void showSelection();
    void fillTypeSelector();
    // The run over the window's port and panel, showing its boxes through the journal's and
    // telling it what the instrument answered.
    FlashRun flashRun(JournalledRun& journal);

    FormFlashPanel panel_;
    ProgressPair progress_;

    std::uint8_t downloadType_ = 0;
    SectorSelection selection_;
    ProtectionTable protectionTable_{};
};

}  // namespace kl720::form
