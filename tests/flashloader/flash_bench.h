#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "flashloader/flash_run.h"
#include "simulator/memory/sample_files.h"
#include "tests/flashloader/flash_expectations.h"
#include "tests/support/simulator_bench.h"

namespace kl720::test {

// The flash terminal's process state over the simulated instrument on COM1 of the bench's
// folder, the line open at 115200 bit/s.
class FlashBench : public SimulatorBench {
  public:
    FlashBench() : progress(panel) {}

    // The instrument with the configuration as the test left it, and COM1 open on it.
    void startInstrumentAndOpenPort() {
        startInstrument();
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
            startInstrumentAndOpenPort();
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

    std::string stage3File = folder.file("bootstra.h86");
    std::string application = folder.file("KL760.h86");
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
