/*
 * Plays the PC against the simulated backup monitor and checks both directions of its data
 * transfer. The 8192 data bytes travel as 512 groups of 16: in a backup a sum byte follows each
 * group, while in a restore the monitor answers each group with its sum. The monitor has to be
 * started first, and a command must be echoed before its data can flow. Wrong bytes must bring no
 * answer but a reported violation.
 */
#include <gtest/gtest.h>

#include "simulator/memory/sample_files.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using Phase = Instrument::Phase;

// Reads exactly 16 bytes from the pointer and keeps the low byte of their sum: 1 to 16 add up to
// 136, which is 88h.
std::uint8_t sumOf(const std::uint8_t* bytes) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint8_t>(sum);
}

// The shifted index adds 1 for each 128 bytes. With the product alone the data would repeat every
// 256 bytes, and a group sent from the wrong 256-byte block could pass for the right one.
std::vector<std::uint8_t> pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> data(8192);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * seed + (i >> 7));
    }
    return data;
}

class BackupMonitor : public SimulatorTest {
  protected:
    // Needs a monitor that is waiting for a command. 53h is echoed, 06h then starts the stream of
    // 512 * 17 = 8704 bytes. Callers check the size before they index the result, as fewer bytes
    // may have come.
    std::vector<std::uint8_t> backup() {
        expectAnswer({0x53}, 0x53);
        pc->write({0x06});
        return pc->read(8704, 1000);
    }
};

TEST_F(BackupMonitor, SendsTheDataFileAsGroupsOfSixteenWithTheirSums) {
    const std::vector<std::uint8_t> data = pattern(13);
    writeBytes(scratch.file("data.bin"), data);
    startInstrument();
    startBackupMonitor();
    const std::vector<std::uint8_t> image = backup();
    ASSERT_EQ(image.size(), 8704u);
    for (std::size_t group = 0; group < 512; ++group) {
        // Groups lie 17 bytes apart in the stream but 16 apart in the data: group 3 starts at 51
        // in the stream, has its sum at 67 and holds the data from 48 on.
        const std::uint8_t* sent = &image[group * 17];
        ASSERT_TRUE(std::equal(sent, sent + 16, data.begin() + static_cast<long>(group * 16)))
            << "group " << group;
        ASSERT_EQ(sent[16], sumOf(sent)) << "checksum of group " << group;
    }
    EXPECT_TRUE(staysSilent(100));
    EXPECT_EQ(instrument->phase(), Phase::BackupMonitor);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

TEST_F(BackupMonitor, StartsFromTheSampleDataWhenTheDataFileIsMissing) {
    startInstrument();
    startBackupMonitor();
    const std::vector<std::uint8_t> image = backup();
    ASSERT_EQ(image.size(), 8704u);
    const std::vector<std::uint8_t> lastGroup(image.end() - 17, image.end());
    const std::vector<std::uint8_t> expected = {1,  2,  3,  4,  5,  6,  7,  8,   9,
                                                10, 11, 12, 13, 14, 15, 16, 0x88};
    EXPECT_EQ(lastGroup, expected);
    EXPECT_EQ(readBytes(scratch.file("data.bin")), sampleDataBytes());
}

TEST_F(BackupMonitor, RestoreStoresEveryGroupAndAnswersItsSum) {
    startInstrument();
    startBackupMonitor();
    const std::vector<std::uint8_t> data = pattern(29);
    expectAnswer({0x72}, 0x72);
    for (std::size_t group = 0; group < 512; ++group) {
        const std::vector<std::uint8_t> bytes(data.begin() + static_cast<long>(group * 16),
                                              data.begin() + static_cast<long>(group * 16 + 16));
        expectAnswer(bytes, sumOf(bytes.data()));
    }
    // The 72h command counts as received too, hence the one byte more than the data.
    EXPECT_EQ(instrument->receivedByMonitor().size(), 1u + 8192u);

    // A backup afterwards gives the restored data back.
    const std::vector<std::uint8_t> image = backup();
    ASSERT_EQ(image.size(), 8704u);
    for (std::size_t group = 0; group < 512; ++group) {
        ASSERT_TRUE(std::equal(&image[group * 17], &image[group * 17] + 16,
                               data.begin() + static_cast<long>(group * 16)));
    }
    // Stopped before the file is read, so that the comparison sees what the instrument leaves
    // behind.
    instrument->stop();
    EXPECT_EQ(readBytes(scratch.file("data.bin")), data);
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

struct WrongByteCase {
    const char* name;
    std::optional<std::uint8_t> command;  // sent first and echoed
    std::uint8_t wrong;
    const char* reportMentions;
};

void PrintTo(const WrongByteCase& c, std::ostream* out) {
    *out << c.name;
}

class BackupMonitorWrongByte : public BackupMonitor,
                               public ::testing::WithParamInterface<WrongByteCase> {};

TEST_P(BackupMonitorWrongByte, IsIgnoredAndReported) {
    startInstrument();
    startBackupMonitor();
    // Without a command the wrong byte arrives where the monitor expects one; with 53h it arrives
    // where the start byte is due.
    if (GetParam().command) {
        expectAnswer({*GetParam().command}, *GetParam().command);
    }
    pc->write({GetParam().wrong});
    // The wait for silence also gives the instrument time to take the byte before its violations
    // are counted.
    EXPECT_TRUE(staysSilent());
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find(GetParam().reportMentions), std::string::npos)
        << instrument->violations()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupMonitorWrongByte,
    ::testing::Values(
        WrongByteCase{"LowerCaseS", std::nullopt, 0x73, "received 73h where it takes the command"},
        WrongByteCase{"UpperCaseR", std::nullopt, 0x52, "received 52h where it takes the command"},
        WrongByteCase{"ZeroWithoutAutoPowerCycle", std::nullopt, 0x00, "received 00h"},
        WrongByteCase{"WrongStartByte", 0x53, 0x07,
                      "start byte 06h after the backup command, received 07h"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kl720::sim::test
