/*
 * Plays the PC's side of a flash programming session against the simulated instrument and checks
 * its answers, the violations it records and the flash image it leaves. A session runs in a fixed
 * order: start the instrument, start its flash monitor, send the unprotect command, send one
 * command for each of the 19 sectors in ascending order, then send data frames. The simulator
 * mostly answers a wrong write as usual and only records it, so the tests look at both the answer
 * and violations(). Reading the image stops the instrument and therefore comes after the last
 * exchange.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "simulator/memory/flash_memory.h"
#include "simulator/memory/sample_files.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using Phase = Instrument::Phase;

constexpr std::uint8_t kOldContent = 0xA5;  // what the flash held before the run

class FlashMonitor : public SimulatorTest {
  protected:
    // A flash that holds old content everywhere, so that an erase and a write both show.
    void startWithOldFlash(InstrumentConfig config) {
        // The image is in place at full size before the instrument starts. A5h differs from the
        // FFh of an erased byte, so an untouched sector can be told from an erased one.
        writeBytes(config.flashImagePath, std::vector<std::uint8_t>(kFlashSize, kOldContent));
        startInstrument(config);
        startFlashMonitor();
    }
    void startWithOldFlash() { startWithOldFlash(quickConfig()); }

    void unprotectAndErase(const std::array<bool, 19>& selected) {
        expectAnswer({0x06}, 0x06);
        // Sectors that are to stay as they are need their command too, because the monitor expects
        // all 19 in order. Sector 11 is sent as 8Bh when selected and as 0Bh when not, and the
        // answer repeats the command.
        for (int sector = 0; sector < 19; ++sector) {
            const std::uint8_t command = static_cast<std::uint8_t>(
                sector | (selected[static_cast<std::size_t>(sector)] ? 0x80 : 0));
            expectAnswer({command}, command);
        }
    }

    // The flash file as the instrument leaves it: a write reaches the file just after its answer.
    std::vector<std::uint8_t> flashFile() {
        // Nothing can be exchanged with the instrument after this, so call it last; violations()
        // can still be read.
        instrument->stop();
        return readBytes(scratch.file("flash.bin"));
    }
};

// Takes sector numbers 0 to 18 without checking them; an empty list selects none.
std::array<bool, 19> sectors(std::initializer_list<int> list) {
    std::array<bool, 19> selected{};
    for (int sector : list) {
        selected[static_cast<std::size_t>(sector)] = true;
    }
    return selected;
}

TEST_F(FlashMonitor, ReportsTheConfiguredProtectedSectorsWithBit7) {
    InstrumentConfig config = quickConfig();
    config.protectedSectors = sectors({5, 11});
    startInstrument(config);
    startFlashMonitor();
    for (std::size_t sector = 0; sector < 19; ++sector) {
        // Sector 5 is protected and reads 85h, while sector 4 reads plain 04h.
        const bool isProtected = sector == 5 || sector == 11;
        EXPECT_EQ(protectionBytes[sector], sector | (isProtected ? 0x80u : 0u))
            << "sector " << sector;
    }
}

TEST_F(FlashMonitor, AFullRunErasesTheSelectedSectorsAndProgramsTheApplication) {
    const std::array<bool, 19> selected = sectors({0, 1, 2, 3, 4, 5, 6, 9, 11});
    startWithOldFlash();
    unprotectAndErase(selected);

    const HexFile application = readHexFile(scratch.file("KL760.h86"));
    for (const HexRecord& record : application.records) {
        const WireFrame frame = frameFor(record);
        if (record.type == 0x01) {
            pc->write(frame.bytes);
            EXPECT_TRUE(staysSilent(150)) << "the end-of-file frame is not answered";
        } else {
            expectAnswer(frame.bytes, frame.expectedReply);
        }
    }
    // With no answer to wait for, the phase is the only sign that the instrument has taken the
    // last frame.
    ASSERT_TRUE(instrument->waitForPhase(Phase::Finished, 1000));

    // The expected image is built in the order of the run: old content, then FFh over each
    // selected sector, then the application on top. sectorEnd() is one past the last byte of a
    // sector, as std::fill needs.
    std::vector<std::uint8_t> expected(kFlashSize, kOldContent);
    for (int sector = 0; sector < 19; ++sector) {
        if (selected[static_cast<std::size_t>(sector)]) {
            std::fill(expected.begin() + sectorStart(sector), expected.begin() + sectorEnd(sector),
                      0xFF);
        }
    }
    for (const auto& [address, byte] : sampleApplicationContent()) {
        expected[address] = byte;
    }
    EXPECT_TRUE(flashFile() == expected) << "the flash image differs from the application";
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(FlashMonitor, ReportsDataWrittenIntoASectorNotErasedInThisSession) {
    startWithOldFlash();
    unprotectAndErase(sectors({0}));
    // 0008h in sector 0 (erased), then 8000h in sector 3 (not erased): answered all the same.
    expectAnswer({0x00, 0x01, 0x00, 0x08, 0x42}, 0xB5);
    // The answer is what brings the sum of the frame's bytes to a multiple of 100h: 00h + 01h +
    // 80h + 00h + 42h = C3h, and C3h + 3Dh = 100h.
    expectAnswer({0x00, 0x01, 0x80, 0x00, 0x42}, 0x3D);
    // Only the first entry is checked, so the same write may be reported in other ways as well.
    const std::vector<std::string> violations = instrument->violations();
    ASSERT_FALSE(violations.empty());
    EXPECT_NE(violations[0].find("sector 3"), std::string::npos) << violations[0];
    EXPECT_NE(violations[0].find("not erased"), std::string::npos) << violations[0];
    EXPECT_EQ(flashFile()[0x0008], 0x42);
}

TEST_F(FlashMonitor, ReportsDataWrittenOverProgrammedBytes) {
    startWithOldFlash();
    unprotectAndErase(sectors({0}));
    expectAnswer({0x00, 0x01, 0x00, 0x20, 0x0F}, 0xD0);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
    // The erased byte went from FFh to 0Fh without complaint. Writing F0h over it leaves 0Fh AND
    // F0h = 00h, which is neither of the two values sent.
    expectAnswer({0x00, 0x01, 0x00, 0x20, 0xF0}, 0xEF);
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("over programmed bytes"), std::string::npos);
    EXPECT_EQ(flashFile()[0x0020], 0x00) << "programming only clears bits";
}

TEST_F(FlashMonitor, ReportsDataBeyondTheFlash) {
    startWithOldFlash();
    unprotectAndErase(sectors({}));
    expectAnswer({0x02, 0x10}, 0xEE);  // page 10h: 100000h
    expectAnswer({0x00, 0x01, 0x00, 0x00, 0x42}, 0xBD);
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("beyond the 1 MiB flash"), std::string::npos);
}

TEST_F(FlashMonitor, IgnoresAndReportsAnythingButTheUnprotectCommand) {
    startWithOldFlash();
    // The wrong byte must not end the wait: 06h is still taken afterwards.
    pc->write({0x07});
    EXPECT_TRUE(staysSilent());
    expectAnswer({0x06}, 0x06);
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("unprotect command 06h, received 07h"),
              std::string::npos);
}

TEST_F(FlashMonitor, IgnoresAndReportsAnEraseCommandOutOfOrder) {
    startWithOldFlash();
    expectAnswer({0x06}, 0x06);
    expectAnswer({0x80}, 0x80);
    pc->write({0x82});  // sector 2 before sector 1
    EXPECT_TRUE(staysSilent());
    // The refused 82h did not move the sequence on, so sector 1 is still the one expected.
    expectAnswer({0x01}, 0x01);
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("sector 1 (01h or 81h), received 82h"),
              std::string::npos);
    EXPECT_EQ(flashFile()[sectorStart(2)], kOldContent);
}

TEST_F(FlashMonitor, ForgetsTheErasedSectorsAtAPowerCycle) {
    startWithOldFlash();
    unprotectAndErase(sectors({0}));
    // Sector 0 still reads FFh after the restart, so the report below can only come from what the
    // session remembers, not from the content of the flash.
    instrument->powerCycle();
    startFlashMonitor();
    unprotectAndErase(sectors({}));
    expectAnswer({0x00, 0x01, 0x00, 0x30, 0x42}, 0x8D);
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("not erased in this session"), std::string::npos);
}

}  // namespace
}  // namespace kl720::sim::test
