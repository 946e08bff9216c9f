/*
 * Turns a run's panel calls into console lines, dropping texts that repeat what is already shown.
 * Status texts go straight to the screen, while sector states are gathered until the state
 * changes, a sector's selection is asked for, the screen has other output or the panel is
 * destroyed. For this the panel registers a function that the screen runs before its other lines.
 */
#include "console/terminal/terminal_panel.h"

#include <chrono>

#include "flashloader/flash_display.h"

namespace kl720 {

namespace {

std::uint64_t monotonicMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

TerminalRunPanel::TerminalRunPanel(Screen& screen, std::string transferLabel)
    : screen_(screen), loading_(screen, "Moniteur"), transfer_(screen, std::move(transferLabel)) {}

void TerminalRunPanel::statusLine(std::string& shown, std::string_view text) {
    if (shown == text) {
        return;
    }
    shown = text;
    screen_.line(text);
}

void TerminalRunPanel::showBootStatus(std::string_view text, Colour) {
    statusLine(bootShown_, text);
}

void TerminalRunPanel::showTransferStatus(std::string_view text, Colour) {
    statusLine(transferShown_, text);
}

void TerminalRunPanel::showGauge(Gauge gauge, int percent) {
    // Until follow() has been called the amounts read 0/0, though the percentage is still shown.
    const std::uint32_t done = progress_ != nullptr ? progress_->counter() : 0;
    const std::uint32_t total = progress_ != nullptr ? progress_->total() : 0;
    (gauge == Gauge::Loading ? loading_ : transfer_).show(percent, done, total, monotonicMs());
}

TerminalFlashPanel::TerminalFlashPanel(Screen& screen, const SectorSelection& selection)
    : TerminalRunPanel(screen, "Ecriture"), selection_(selection) {
    stateShown_.fill(std::string(kSectorUnknown));
    screen.holdBack(this, [this] { printPendingSectors(); });
}

TerminalFlashPanel::~TerminalFlashPanel() {
    printPendingSectors();
    // The function kept by the screen captures this panel, so it must be removed before the panel
    // is gone.
    screen().holdBack(this, {});
}

void TerminalFlashPanel::showSectorState(int sector, std::string_view text, Colour) {
    if (sector < 0 || sector >= kSectorCount) {
        return;
    }
    std::string& shown = stateShown_[static_cast<std::size_t>(sector)];
    if (shown == text) {
        return;
    }
    shown = text;
    // If sectors 0 and 1 take one state and 2 another, the call for 2 prints 0 and 1 on one line
    // and starts a new group.
    if (text != pendingState_) {
        printPendingSectors();
        pendingState_ = text;
    }
    pendingSectors_.push_back(sector);
}

bool TerminalFlashPanel::sectorSelected(int sector) {
    // The erase asks for each sector in turn: the sector erased before it is printed now, while
    // the protection states, shown together, stay on one line.
    printPendingSectors();
    return sector >= 0 && sector < kSectorCount &&
           selection_.selected[static_cast<std::size_t>(sector)];
}

void TerminalFlashPanel::printPendingSectors() {
    if (pendingSectors_.empty()) {
        return;
    }
    std::string text = pendingSectors_.size() == 1 ? "Secteur" : "Secteurs";
    for (int sector : pendingSectors_) {
        text.append(" ").append(std::to_string(sector));
    }
    text += ":";
    text += pendingState_;
    // Emptied before line(), which makes the screen call this function again: that call must find
    // nothing, or the sectors would be printed twice.
    pendingSectors_.clear();
    pendingState_.clear();
    screen().line(text);
}

}  // namespace kl720
