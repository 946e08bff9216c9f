#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "doubles/temp_folder.h"
#include "flashloader/flash_run.h"
#include "simulator/memory/sample_files.h"
#include "tests/flashloader/flash_expectations.h"
#include "tests/support/scripted_instrument.h"

namespace kl720::test {

// The flash terminal's process state over a scripted instrument on the fake clock, in a folder
// that holds the generated monitor and application files. COM1 is open at 115200 bit/s, and the
// instrument's flash holds the untouched pattern.
class ScriptedFlashBench : public testing::Test {
  public:
    ScriptedFlashBench() : progress(panel) {
        sim::writeSampleFiles(folder.path());
        instrument.flash = untouchedFlash();
        port.open(1);
        configureLine(port, 115200);
    }

    void select(const Selection& selection) { panel.selected = selection; }

    // Faults the instrument plays, and sectors it reports protected.
    void spoil(const std::vector<Fault>& faults, const std::vector<int>& protectedSectors) {
        instrument.faults = faults;
        for (int n : protectedSectors) {
            instrument.faults.push_back(protectedSector(n));
        }
    }

    void runFromMenu() { runFlashProgramming(run); }

    const Bytes& flashAfterRun() const { return instrument.flash; }
    const Bytes& receivedByMonitor() const { return instrument.receivedByMonitor(); }
    const std::vector<std::string>& complaints() const { return instrument.complaints(); }

    void writeApplication(const Content& content) { sim::writeHexFile(application, content); }
    void writeApplication(const std::string& text) { writeText(application, text); }

    void expectEndSteps() { test::expectEndSteps(panel, port); }

    TempFolder folder;
    std::string stage3File = folder.file("bootstra.h86");
    std::string application = folder.file("KL760.h86");
    FakeTick clock;
    ScriptedPort port{clock};
    ScriptedInstrument instrument{port};
    RecordingBoxes boxes;
    RecordingFlashPanel panel;
    ProgressPair progress;
    ProtectionTable protectionTable{};
    FlashRun run{port, panel, boxes, progress, protectionTable, stage3File, application};
};

}  // namespace kl720::test
