#pragma once

#include <array>
#include <string>

#include "doubles/recording_panel.h"
#include "flashloader/flash_panel.h"
#include "flashloader/sector_map.h"

namespace kl720::test {

// The flash terminal's window as the run sees it: what each control shows now, which changes the
// run asked to have painted at once, and the selection boxes as a test sets them.
class RecordingFlashPanel : public RecordingPanel, public FlashPanel {
  public:
    struct Shown {
        std::string text;
        Colour colour = kGrey;
    };
    struct Row {
        Colour colour = kButtonFace;
    };

    RecordingFlashPanel() { sectorStates.fill({"non défini", kGrey}); }

    void showAddress(std::string_view text) override {
        address = std::string(text);
        log("address", text);
    }
    void showSectorState(int sector, std::string_view text, Colour background) override {
        sectorStates.at(static_cast<std::size_t>(sector)) = {std::string(text), background};
        log("sector " + std::to_string(sector), text);
    }
    void showRowColour(int sector, Colour background) override {
        rows.at(static_cast<std::size_t>(sector)) = {background};
    }
    bool sectorSelected(int sector) override {
        return selected.at(static_cast<std::size_t>(sector));
    }

    void selectAll(bool on) { selected.fill(on); }

    std::string address = "0";
    std::array<Shown, kSectorCount> sectorStates;
    std::array<Row, kSectorCount> rows{};
    std::array<bool, kSectorCount> selected{};
};

}  // namespace kl720::test
