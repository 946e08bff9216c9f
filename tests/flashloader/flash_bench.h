#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/line_selectors.h"
#include "flashloader/download_types.h"
#include "flashloader/flash_run.h"
#include "simulator/instrument.h"
#include "simulator/sample_files.h"
#include "tests/flashloader/recording_flash_panel.h"
#include "tests/support/pty_peer.h"
#include "tests/support/recording_boxes.h"

namespace kl720::test {

using Bytes = std::vector<std::uint8_t>;
using Content = std::map<std::uint32_t, std::uint8_t>;
using Selection = std::array<bool, kSectorCount>;

inline constexpr std::uint32_t kFlashBytes = 0x100000;

// What the flash holds before a run: a pattern without a single FFh, so that an erase or a
// write shows wherever it happened.
inline std::uint8_t untouchedByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(0x5A ^ (address & 0x3F));
}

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
    applyDownloadTypePresets(selection, type);
    applyDescriptorEraseChoice(selection, type);
    applyApplicationEraseChoice(selection, type);
    return selection.selected;
}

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

// The flash terminal's process state over a simulated instrument on COM1 of a folder of its own,
// which also holds the generated monitor and application files. The instrument paces its answers
// at 115200 bit/s.
class FlashBench : public testing::Test {
  public:
    FlashBench() : progress(panel) {
        sim::writeSampleFiles(folder.path());
        Bytes pattern(kFlashBytes);
        for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
            pattern[address] = untouchedByte(address);
        }
        std::ofstream(flashImage, std::ios::binary)
            .write(reinterpret_cast<const char*>(pattern.data()),
                   static_cast<std::streamsize>(pattern.size()));
        config.flashImagePath = flashImage;
        config.paceAtLineRate = true;
        config.eraseMs = 2;
        config.eraseMsSector11 = 5;
    }

    // The instrument with the configuration as the test left it, and COM1 open on it.
    void startInstrument() {
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(folder.path(), 1);
        instrument->start();
        ASSERT_TRUE(port.open(1).held);
        configureLine(port, 115200);
    }

    void select(const Selection& selection) { panel.selected = selection; }

    void runFromMenu() {
        if (!instrument) {
            startInstrument();
        }
        runFlashProgramming(run);
    }

    Bytes flashAfterRun() {
        instrument->stop();
        std::ifstream in(flashImage, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    void writeApplication(const Content& content) { sim::writeHexFile(application, content); }
    void writeApplication(const std::string& text) {
        std::ofstream(application, std::ios::binary) << text;
    }

    // The run ended through its end steps: selectors enabled port first, port closed.
    void expectEndSteps() {
        ASSERT_GE(panel.events.size(), 2u);
        EXPECT_EQ(panel.events[panel.events.size() - 2], "port selector: enabled");
        EXPECT_EQ(panel.events.back(), "speed selector: enabled");
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(panel.addressRepainted);
    }

    TempFolder folder;
    std::string flashImage = folder.file("flash.bin");
    std::string stage3File = folder.file("bootstra.h86");
    std::string application = folder.file("KL760.h86");
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;
    SystemTick ticks;
    RecordingBoxes boxes;
    RecordingFlashPanel panel;
    ProgressPair progress;
    ProtectionTable protectionTable{};
    std::unique_ptr<SerialPort> ownedPort = makeSystemSerialPort(ticks, folder.path());
    SerialPort& port = *ownedPort;
    FlashRun run{port, panel, boxes, progress, protectionTable, stage3File, application};
};

}  // namespace kl720::test
