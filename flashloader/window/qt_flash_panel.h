#pragma once

#include <QMetaObject>
#include <array>
#include <atomic>

#include "flashloader/flash_panel.h"
#include "flashloader/window/flash_form.h"
#include "windows_common/display_queue.h"
#include "windows_common/qt_run_panel.h"

namespace kl720::gui {

// The flash terminal's window as the run sees it. Callable from the run's worker thread; no call
// waits for the GUI thread. Each change goes through the display queue, in order; the address
// and the row colours are painted at their newest with the next frame, whether or not the run
// asks for them at once, since the next frame is the soonest the screen shows anything.
class QtFlashPanel : public FlashPanel, public QtRunPanel {
  public:
    QtFlashPanel(const FlashForm& form, DisplayQueue& display);
    ~QtFlashPanel() override;
    QtFlashPanel(const QtFlashPanel&) = delete;
    QtFlashPanel& operator=(const QtFlashPanel&) = delete;

    void showAddress(std::string_view text, bool repaintNow) override;
    void showSectorState(int sector, std::string_view text, Colour background) override;
    void showRowColour(int sector, Colour background, bool repaintNow) override;
    bool sectorSelected(int sector) override;

  private:
    const FlashForm& form_;
    // Each Chb_wr_blocN as it is, kept by the GUI thread in the same step as the box changes, so
    // that the run reads it without a round trip to that thread.
    std::array<std::atomic<bool>, kSectorCount> selected_{};
    std::array<QMetaObject::Connection, kSectorCount> selectionWatch_;
};

}  // namespace kl720::gui
