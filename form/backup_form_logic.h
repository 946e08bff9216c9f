#pragma once

#include "backuptool/transfer_run.h"
#include "display/progress_pair.h"
#include "form/form_panels.h"
#include "form/service_form.h"

namespace kl720::form {

// The backup tool's window logic: Form1's handlers on the form of backupFormTable().
class BackupFormLogic : public ServiceForm {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    // `makePort` gives the port, the system's when empty.
    BackupFormLogic(FormView& view, WindowThread& thread, MessageBoxes& boxes,
                    PortMaker makePort = {});
    // The run works on this logic's port and panel until its last step.
    ~BackupFormLogic() override;

    const std::string& backupFile() const { return rememberedFile(); }

    void clicked(std::string_view control) override;
    void picked(std::string_view control, int item) override;
    void ticked(std::string_view, bool) override {}

  protected:
    void startUpProgram() override;

  private:
    // The form's handlers.
    void Button1Click();
    void Button2Click();
    void Fichier1Click();
    void restitution1Click();
    void Fichier2Click();
    void exit1Click();

    void restore();
    // The run over the window's port and panel, showing its boxes through the journal's and
    // telling it what the instrument answered.
    TransferRun transferRun(JournalledRun& journal);

    FormTransferPanel panel_;
    ProgressPair progress_;
};

}  // namespace kl720::form
