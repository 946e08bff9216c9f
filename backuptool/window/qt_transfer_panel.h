#pragma once

#include "backuptool/transfer_panel.h"
#include "backuptool/window/backup_form.h"
#include "windows_common/display_queue.h"
#include "windows_common/qt_run_panel.h"

namespace kl720::gui {

// The backup tool's window as the runs see it. Callable from the run's worker thread; no call
// waits for the GUI thread. Each change goes through the display queue, in order.
class QtTransferPanel : public TransferPanel, public QtRunPanel {
  public:
    QtTransferPanel(const BackupForm& form, DisplayQueue& display);

    void showByteCount(std::string_view text) override;
    void showTrace(std::string_view text) override;

  private:
    const BackupForm& form_;
};

}  // namespace kl720::gui
