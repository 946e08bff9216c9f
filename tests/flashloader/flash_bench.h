#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "doubles/temp_folder.h"
#include "flashloader/flash_run.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "tests/flashloader/flash_expectations.h"

namespace kl720::test {

// The flash terminal's process state over a simulated instrument on COM1 of a folder of its own,
// which also holds the generated monitor and application files: the real line, paced at
// 115200 bit/s, and the real clock.
class FlashBench : public testing::Test {
  public:
    FlashBench() : progress(panel) {
        sim::writeSampleFiles(folder.path());
        const Bytes pattern = untouchedFlash();
        writeBytes(flashImage, pattern);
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

    // Faults the simulator injects, and sectors it reports protected.
    void spoil(const std::vector<sim::Fault>& faults, const std::vector<int>& protectedSectors) {
        config.faults = faults;
        for (int n : protectedSectors) {
            config.protectedSectors[static_cast<std::size_t>(n)] = true;
        }
    }

    void runFromMenu() {
        if (!instrument) {
            startInstrument();
        }
        runFlashProgramming(run);
    }

    Bytes flashAfterRun() {
        instrument->stop();
        return readBytes(flashImage);
    }
    Bytes receivedByMonitor() const { return instrument->receivedByMonitor(); }
    std::vector<std::string> complaints() const { return instrument->violations(); }

    void writeApplication(const Content& content) { sim::writeHexFile(application, content); }
    void writeApplication(const std::string& text) { writeText(application, text); }

    void expectEndSteps() { test::expectEndSteps(panel, port); }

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
