#pragma once

#include <array>
#include <atomic>

#include "backuptool/transfer_panel.h"
#include "flashloader/flash_panel.h"
#include "flashloader/sector_map.h"
#include "form/window_thread.h"

namespace kl720::form {

// The status labels, gauges and selectors that every run shows, posted to the window's
// controls. Every call may come from the run's worker thread and returns at once.
class FormRunPanel : public virtual RunPanel {
  public:
    explicit FormRunPanel(WindowThread& thread) : thread_(thread) {}

    void showBootStatus(std::string_view text, Colour background) override;
    void showTransferStatus(std::string_view text, Colour background) override;
    void showGauge(Gauge gauge, int percent) override;
    void setPortSelectorEnabled(bool enabled) override;
    void setSpeedSelectorEnabled(bool enabled) override;

  protected:
    WindowThread& thread() { return thread_; }

  private:
    WindowThread& thread_;
};

// The flash terminal's panel. The selection boxes are read from what the window logic keeps of
// them, so that a run reads them without a round trip to the GUI thread.
class FormFlashPanel : public FormRunPanel, public FlashPanel {
  public:
    explicit FormFlashPanel(WindowThread& thread) : FormRunPanel(thread) {}

    void showAddress(std::string_view text) override;
    void showSectorState(int sector, std::string_view text, Colour background) override;
    void showRowColour(int sector, Colour background) override;
    bool sectorSelected(int sector) override;

    // GUI thread: Chb_wr_blocN now shows `selected`.
    void keepSelection(int sector, bool selected);

  private:
    std::array<std::atomic<bool>, kSectorCount> selected_{};
};

// The backup tool's panel.
class FormTransferPanel : public FormRunPanel, public TransferPanel {
  public:
    explicit FormTransferPanel(WindowThread& thread) : FormRunPanel(thread) {}

    void showByteCount(std::string_view text) override;
    void showTrace(std::string_view text) override;
};

}  // namespace kl720::form
