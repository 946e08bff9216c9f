#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doubles/temp_folder.h"
#include "doubles/test_files.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "tests/support/untouched_flash.h"

namespace kl720::test {

// A folder of its own holding the simulator's monitors and application, and, once started, a
// simulated KL720 linked as its COM1: the real line paced at the line's rate, the real clock, and
// a flash that holds the untouched pattern. Its erases take 2 ms (5 ms for sector 11, still the
// longest), so that a run takes little more than its bytes' time on the wire.
class SimulatorBench : public testing::Test {
  public:
    SimulatorBench() {
        sim::writeSampleFiles(folder.path());
        writeBytes(flashImage, untouchedFlash());
        config.flashImagePath = flashImage;
        config.paceAtLineRate = true;
        config.eraseMs = 2;
        config.eraseMsSector11 = 5;
    }

    // The instrument with the configuration as the test left it, linked as COM1 and running.
    void startInstrument() {
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(folder.path(), 1);
        instrument->start();
    }

    TempFolder folder;
    const std::string flashImage = folder.file("flash.bin");
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;
};

}  // namespace kl720::test
