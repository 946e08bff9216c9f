#pragma once

#include <array>
#include <string>
#include <vector>

#include "backuptool/transfer_panel.h"
#include "console/terminal/progress_meter.h"
#include "console/terminal/screen.h"
#include "display/progress_pair.h"
#include "flashloader/flash_panel.h"
#include "flashloader/sector_selection.h"

namespace kl720 {

// What every run shows, as lines on the console: each status text the window would show, verbatim
// and once per change, and the two gauges as progress meters. The selectors do not exist here.
class TerminalRunPanel : public virtual RunPanel {
  public:
    // `transferLabel` names the second gauge ("Ecriture", "Sauvegarde", "Restitution").
    TerminalRunPanel(Screen& screen, std::string transferLabel);

    // The progress pair whose counter and total the gauges show.
    void follow(const ProgressPair& progress) { progress_ = &progress; }

    void showBootStatus(std::string_view text, Colour background) override;
    void showTransferStatus(std::string_view text, Colour background) override;
    void showGauge(Gauge gauge, int percent) override;
    void setPortSelectorEnabled(bool) override {}
    void setSpeedSelectorEnabled(bool) override {}

  protected:
    Screen& screen() { return screen_; }

  private:
    void statusLine(std::string& shown, std::string_view text);

    Screen& screen_;
    const ProgressPair* progress_ = nullptr;
    std::string bootShown_;
    std::string transferShown_ = "Etat inactif";  // as the window shows it at rest
    ProgressMeter loading_;
    ProgressMeter transfer_;
};

// The flash run's panel: the selection is the one the options made, the sector states are printed
// as they change (consecutive sectors with the same state on one line), and the address and row
// colours, which the window repaints for every record, are left out.
class TerminalFlashPanel : public TerminalRunPanel, public FlashPanel {
  public:
    TerminalFlashPanel(Screen& screen, const SectorSelection& selection);
    ~TerminalFlashPanel() override;

    void showAddress(std::string_view) override {}
    void showSectorState(int sector, std::string_view text, Colour background) override;
    void showRowColour(int, Colour) override {}
    bool sectorSelected(int sector) override;

  private:
    void printPendingSectors();

    SectorSelection selection_;
    std::array<std::string, kSectorCount> stateShown_;
    std::string pendingState_;
    std::vector<int> pendingSectors_;
};

// The backup and restore runs' panel: the byte count and the trace field of the window are left
// out, as the progress meter gives the bytes.
class TerminalTransferPanel : public TerminalRunPanel, public TransferPanel {
  public:
    TerminalTransferPanel(Screen& screen, std::string transferLabel)
        : TerminalRunPanel(screen, std::move(transferLabel)) {}

    void showByteCount(std::string_view) override {}
    void showTrace(std::string_view) override {}
};

}  // namespace kl720
