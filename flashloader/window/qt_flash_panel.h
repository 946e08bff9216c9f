#pragma once

#include "flashloader/flash_panel.h"
#include "flashloader/window/flash_form.h"
#include "windows_common/qt_run_panel.h"

namespace kl720::gui {

// The flash terminal's window as the run sees it. Callable from the run's worker thread: each
// call is carried out on the GUI thread, in order, before it returns.
class QtFlashPanel : public FlashPanel, public QtRunPanel {
  public:
    explicit QtFlashPanel(const FlashForm& form);

    void showAddress(std::string_view text, bool repaintNow) override;
    void showSectorState(int sector, std::string_view text, Colour background) override;
    void showRowColour(int sector, Colour background, bool repaintNow) override;
    bool sectorSelected(int sector) override;

  private:
    const FlashForm& form_;
};

}  // namespace kl720::gui
