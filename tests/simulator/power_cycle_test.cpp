/*
 * Checks how the simulated instrument restarts: by an explicit call, by a stop and start, or by a
 * zero byte when automatic power cycling is on. Each test drives the instrument to some state
 * through the shared fixture's byte exchanges, restarts it or sends the zero byte, then looks at
 * its phase, answers or recorded violations. A zero byte answered with D5h is the sign of a fresh
 * ROM loader, so it opens each bring-up.
 */
#include <gtest/gtest.h>

#include "simulator/instrument/instrument_stage_images.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using Phase = Instrument::Phase;

class PowerCycle : public SimulatorTest {
  protected:
    // Needs a started instrument at its ROM loader. It sends the command 06h, then the sector
    // numbers 0 to 18, waiting for each byte to be echoed before the next goes out. The ASSERT
    // ends this helper, not the test that called it.
    void finishFlashWrite() {
        startFlashMonitor();
        expectAnswer({0x06}, 0x06);
        for (std::uint8_t sector = 0; sector < 19; ++sector) {
            expectAnswer({sector}, sector);
        }
        pc->write({0x01});
        ASSERT_TRUE(instrument->waitForPhase(Phase::Finished, 1000));
    }
};

TEST_F(PowerCycle, BringsTheInstrumentBackToTheRomLoaderFromAnyMonitor) {
    startInstrument();
    startBackupMonitor();
    pc->write({0x72, 0x01, 0x02});  // in the middle of a restore group
    // The echo proves that the monitor has taken the command, so the restart really falls inside a
    // group.
    ASSERT_EQ(pc->read(1000), std::optional<std::uint8_t>(0x72));
    instrument->powerCycle();
    EXPECT_EQ(instrument->phase(), Phase::RomLoader);
    EXPECT_TRUE(instrument->loadedByLoader().empty());
    EXPECT_TRUE(instrument->receivedByMonitor().empty());
    startFlashMonitor();
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(PowerCycle, WithAutoPowerCycleAZeroByteAtAnIdleMonitorIsANewPowerUp) {
    InstrumentConfig config = quickConfig();
    config.autoPowerCycle = true;
    startInstrument(config);
    finishFlashWrite();
    expectAnswer({0x00}, 0xD5);  // after the flash write
    expectAnswer(stage1Image(), 0x22);
    expectAnswer(stage2BackupVariant(), 0x55);
    streamFile(scratch.file("Sauv_720.h86"));
    ASSERT_TRUE(instrument->waitForPhase(Phase::BackupMonitor, 1000));
    expectAnswer({0x00}, 0xD5);  // backup monitor waiting for a command
    // The zero byte above has already been answered with D5h, so the loader now expects a stage-1
    // image. startBackupMonitor sends its own zero byte first, hence another restart.
    instrument->powerCycle();
    startBackupMonitor();
    expectAnswer({0x53}, 0x53);
    expectAnswer({0x00}, 0xD5);  // backup monitor waiting for its start byte
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(PowerCycle, WithAutoPowerCycleAZeroByteInsideAFrameIsStillData) {
    InstrumentConfig config = quickConfig();
    config.autoPowerCycle = true;
    startInstrument(config);
    bringUpLoader(stage2FlashVariant());
    // A data frame: type 00h, count 01h, address 8000h, data 00h. The reply is 100h - (01h + 80h)
    // = 7Fh.
    expectAnswer({0x00, 0x01, 0x80, 0x00, 0x00}, 0x7F);
    EXPECT_EQ(instrument->phase(), Phase::Stage2);
}

TEST_F(PowerCycle, WithoutAutoPowerCycleAZeroByteAfterTheFlashWriteIsReported) {
    startInstrument();
    finishFlashWrite();
    pc->write({0x00});
    EXPECT_TRUE(staysSilent());
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("after the end of the flash write"),
              std::string::npos);
}

TEST_F(PowerCycle, DropsWhatThePcSentBeforeIt) {
    startInstrument();
    expectAnswer({0x00}, 0xD5);
    pc->write({0x01, 0x02, 0x03});  // the start of a stage-1 image
    // Silence shows that three bytes do not complete an image. If they outlived the restart, the
    // bring-up below would be shifted by three bytes.
    ASSERT_TRUE(staysSilent(100));
    instrument->powerCycle();
    bringUpLoader(stage2FlashVariant());
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(PowerCycle, WorksBeforeTheInstrumentIsStarted) {
    instrument = std::make_unique<Instrument>(quickConfig());
    instrument->powerCycle();
    EXPECT_EQ(instrument->phase(), Phase::RomLoader);
    instrument->start();
    pc = std::make_unique<RawPcPort>(instrument->devicePath(), 115200);
    expectAnswer({0x00}, 0xD5);
}

TEST_F(PowerCycle, AStartAfterAStopIsANewPowerUp) {
    startInstrument();
    startBackupMonitor();
    instrument->stop();
    instrument->start();
    EXPECT_EQ(instrument->phase(), Phase::RomLoader);
    // The PC end opened before the stop is used again here, so the device has to survive a stop
    // and start.
    expectAnswer({0x00}, 0xD5);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

}  // namespace
}  // namespace kl720::sim::test
