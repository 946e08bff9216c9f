/*
 * Plays the PC through the bootstrap sequence and checks what the simulated loader answers, stores
 * and reports. The zero byte brings the identification byte, the stage-1 image 22h, and the
 * stage-2 image leads to the loader, which answers each frame with a check value. The end frame
 * 01h then starts the flash or backup monitor, according to the stage-2 variant sent. The steps
 * build on each other, so a test of a later step first has to pass the earlier ones.
 */
#include <gtest/gtest.h>

#include "simulator/instrument/instrument_stage_images.h"
#include "simulator/memory/sample_files.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using Phase = Instrument::Phase;

struct VariantCase {
    const char* name;
    bool flashVariant;
    const char* monitorFile;
    Phase monitorPhase;
};

// GoogleTest finds this overload by the argument's type and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const VariantCase& c, std::ostream* out) {
    *out << c.name;
}

class LoaderVariant : public SimulatorTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(LoaderVariant, AnswersEveryStageLoadsTheMonitorAndStartsTheOneOfItsVariant) {
    const VariantCase& variant = GetParam();
    startInstrument();
    bringUpLoader(variant.flashVariant ? stage2FlashVariant() : stage2BackupVariant());
    EXPECT_EQ(instrument->phase(), Phase::Stage2);
    streamFile(scratch.file(variant.monitorFile));

    // The monitor starts on the instrument's side after the end frame has been answered, so the
    // test waits for the phase instead of reading it once.
    ASSERT_TRUE(instrument->waitForPhase(variant.monitorPhase, 1000));
    const auto expected =
        variant.flashVariant ? sampleFlashMonitorContent() : sampleBackupMonitorContent();
    EXPECT_EQ(instrument->loadedByLoader(), expected);
    if (variant.flashVariant) {
        // The flash monitor sends these 19 bytes unasked. They have to be read before the silence
        // check below, which would otherwise meet them. Each carries its sector number, with bit 7
        // clear as no sector is protected here.
        const std::vector<std::uint8_t> protection = pc->read(19, 1000);
        ASSERT_EQ(protection.size(), 19u);
        for (std::size_t sector = 0; sector < 19; ++sector) {
            EXPECT_EQ(protection[sector], sector) << "protection byte of sector " << sector;
        }
    }
    EXPECT_TRUE(staysSilent(100));
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

INSTANTIATE_TEST_SUITE_P(
    BothVariants, LoaderVariant,
    ::testing::Values(VariantCase{"Flash", true, "bootstra.h86", Phase::FlashMonitor},
                      VariantCase{"Backup", false, "Sauv_720.h86", Phase::BackupMonitor}),
    [](const auto& info) { return std::string(info.param.name); });

class BootstrapLoader : public SimulatorTest {};

TEST_F(BootstrapLoader, AnswersTheZeroByteWithTheConfiguredIdentificationByte) {
    InstrumentConfig config = quickConfig();
    // Differs from the D5h that the other tests get, so a fixed answer would fail here.
    config.identificationByte = 0xC3;
    startInstrument(config);
    expectAnswer({0x00}, 0xC3);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(BootstrapLoader, IgnoresAndReportsOtherBytesBeforeTheZeroByte) {
    startInstrument();
    pc->write({0x55, 0x7F});
    EXPECT_TRUE(staysSilent());
    expectAnswer({0x00}, 0xD5);
    // Two wrong bytes make one violation, which names the first of them. The zero byte is still
    // answered afterwards.
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("55h"), std::string::npos);
}

struct WrongImageCase {
    const char* name;
    // Chooses the image that offset and value apply to; the other one stays correct.
    bool spoilStage1;  // otherwise stage 2
    std::size_t offset;
    std::uint8_t value;
    const char* reportMentions;
};

void PrintTo(const WrongImageCase& c, std::ostream* out) {
    *out << c.name;
}

class WrongImage : public SimulatorTest, public ::testing::WithParamInterface<WrongImageCase> {};

TEST_P(WrongImage, IsRefusedWithoutAnswerAndReported) {
    const WrongImageCase& wrong = GetParam();
    startInstrument();
    expectAnswer({0x00}, 0xD5);
    // Both are local copies. The conditional expression below yields the chosen vector itself, so
    // the assignment spoils that copy and not a temporary.
    std::vector<std::uint8_t> stage1 = stage1Image();
    std::vector<std::uint8_t> stage2 = stage2FlashVariant();
    (wrong.spoilStage1 ? stage1 : stage2)[wrong.offset] = wrong.value;
    pc->write(stage1);
    if (wrong.spoilStage1) {
        EXPECT_TRUE(staysSilent(300));
    } else {
        // The correct stage 1 must still be accepted, or the silence after stage 2 would prove
        // nothing about stage 2.
        ASSERT_EQ(pc->read(1000), std::optional<std::uint8_t>(0x22));
        pc->write(stage2);
        EXPECT_TRUE(staysSilent(300));
    }
    // A refused image ends the session; the loader does not wait for a second attempt.
    EXPECT_TRUE(instrument->waitForPhase(Phase::Finished, 1000));
    const std::vector<std::string> violations = instrument->violations();
    ASSERT_EQ(violations.size(), 1u) << violationsText();
    EXPECT_NE(violations[0].find(wrong.reportMentions), std::string::npos) << violations[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongImage,
    ::testing::Values(
        WrongImageCase{"Stage1FirstByte", true, 0, 0xE7, "offset 00h (received E7h, expected E6h)"},
        WrongImageCase{"Stage1LastByte", true, 31, 0xFA, "offset 1Fh"},
        WrongImageCase{"Stage2Byte", false, 0x50, 0xB3, "offset 50h"},
        // Half of the backup variant's change: neither variant.
        WrongImageCase{"Stage2MixedVariant", false, 0x04, 0x04, "neither stage-2 variant"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapLoader, AnEndedSessionTakesNothingMoreAndSaysSoOnce) {
    startInstrument();
    expectAnswer({0x00}, 0xD5);
    std::vector<std::uint8_t> stage1 = stage1Image();
    // Flipping a bit makes the byte wrong whatever value it had.
    stage1[3] ^= 0x01;
    pc->write(stage1);
    ASSERT_TRUE(instrument->waitForPhase(Phase::Finished, 1000));
    pc->write({0x00, 0x00});
    EXPECT_TRUE(staysSilent());
    // One violation for the spoiled image and one for the two bytes after it, which are not
    // reported singly.
    EXPECT_EQ(instrument->violations().size(), 2u) << violationsText();
}

TEST_F(BootstrapLoader, StoresDataFramesAtPageTimes10000hPlusTheirAddress) {
    startInstrument();
    bringUpLoader(stage2FlashVariant());
    // 02 frame of page 1, then a data frame at 8000h: bytes land at 18000h upwards.
    expectAnswer({0x02, 0x01}, 0xFD);
    // A data frame holds its type, the number of data bytes, the address with its high byte first,
    // and the data. The reply is what brings the sum of the frame up to a multiple of 100h.
    expectAnswer({0x00, 0x03, 0x80, 0x00, 0x11, 0x22, 0x33}, 0x17);  // 100h - E9h
    // 04 frame of page 2, then a data frame at 0010h.
    expectAnswer({0x04, 0x02}, 0xFA);
    expectAnswer({0x00, 0x01, 0x00, 0x10, 0xFE}, 0xF1);  // 100h - 0Fh
    expectAnswer({0x01}, 0xFF);
    ASSERT_TRUE(instrument->waitForPhase(Phase::FlashMonitor, 1000));
    // The whole map is compared, so a byte stored at any further address would fail the test as
    // well.
    const std::map<std::uint32_t, std::uint8_t> expected = {
        {0x18000, 0x11}, {0x18001, 0x22}, {0x18002, 0x33}, {0x20010, 0xFE}};
    EXPECT_EQ(instrument->loadedByLoader(), expected);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(BootstrapLoader, AnswersAnUnknownRecordTypeAtOnceButReportsIt) {
    startInstrument();
    bringUpLoader(stage2BackupVariant());
    // The type byte alone is answered, with 100h - 03h, and the loader stays ready: the end frame
    // that follows still starts the backup monitor.
    expectAnswer({0x03}, 0xFD);
    expectAnswer({0x01}, 0xFF);
    ASSERT_TRUE(instrument->waitForPhase(Phase::BackupMonitor, 1000));
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("unknown record type 03h"), std::string::npos);
}

}  // namespace
}  // namespace kl720::sim::test
