#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "doubles/recording_flash_panel.h"
#include "flashloader/download_types.h"
#include "flashloader/sector_map.h"
#include "line_setup/line_settings.h"
#include "tests/support/untouched_flash.h"

namespace kl720::test {

using Bytes = std::vector<std::uint8_t>;
using Content = std::map<std::uint32_t, std::uint8_t>;
using Selection = std::array<bool, kSectorCount>;

// The flash after a run that erased the selected sectors and wrote the content falling into them.
inline Bytes expectedFlash(const Selection& selected, const Content& content) {
    Bytes flash(kFlashBytes);
    for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
        const bool erased = selected[static_cast<std::size_t>(*sectorOf(address))];
        flash[address] = erased ? 0xFF : untouchedByte(address);
    }
    for (const auto& [address, byte] : content) {
        const auto sector = sectorOf(address);
        if (sector && selected[static_cast<std::size_t>(*sector)]) {
            flash[address] = byte;
        }
    }
    return flash;
}

// The selection boxes as the window leaves them after a type pick and the erase-save boxes.
inline Selection selectionFor(std::uint8_t type, bool descriptors = false,
                              bool application = false) {
    SectorSelection selection;
    selection.descriptorsChecked = descriptors;
    selection.applicationChecked = application;
    applyTypePick(selection, type);
    return selection.selected;
}

// One ".h86" line with its checksum.
inline std::string recordLine(std::uint8_t type, std::uint16_t offset, const Bytes& data) {
    Bytes bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                   static_cast<std::uint8_t>(offset & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    std::string line = ":";
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    std::snprintf(pair, sizeof pair, "%02X", static_cast<std::uint8_t>(0x100 - sum));
    return line + pair + "\r\n";
}

inline const std::string kEndOfFile = ":00000001FF\r\n";

// The window's Port and Vitesse as the button reads them.
class FixedSelectors : public LineSelectors {
  public:
    FixedSelectors(std::string port, std::string speed)
        : port_(std::move(port)), speed_(std::move(speed)) {}
    void showPort(std::string_view, int) override {}
    void showSpeed(std::string_view, int) override {}
    std::string portText() const override { return port_; }
    std::string speedText() const override { return speed_; }

  private:
    std::string port_;
    std::string speed_;
};

// The run ended through its end steps: selectors enabled port first, port closed.
inline void expectEndSteps(const RecordingFlashPanel& panel, const SerialPort& port) {
    ASSERT_GE(panel.events.size(), 2u);
    EXPECT_EQ(panel.events[panel.events.size() - 2], "port selector: enabled");
    EXPECT_EQ(panel.events.back(), "speed selector: enabled");
    EXPECT_FALSE(port.isOpen());
}

}  // namespace kl720::test
