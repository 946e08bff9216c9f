/*
 * Checks how the simulated instrument treats the serial settings of the PC's end of the line.
 * Wrong settings are put in a list of violations while the bytes are still answered, so the tests
 * look at both the replies and that list. Settings that a pseudo-terminal may refuse are passed
 * straight to lineSettingProblems instead. The last test drives the programs' own port class
 * through open, setup, one exchange and close, twice over.
 */
#include <gtest/gtest.h>

#include "display/message_boxes.h"
#include "doubles/recording_boxes.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "simulator/instrument/instrument_stage_images.h"
#include "simulator/wire/instrument_line.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

struct SettingsCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and hold only
    // characters googletest accepts there.
    const char* name;
    unsigned dataBits;
    char parity;
    unsigned stopBits;
    bool raw;
    // A fragment looked for in the violation, not the whole sentence.
    const char* reportMentions;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingsCase; without it failures would print the raw bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class WrongLineSettings : public SimulatorTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WrongLineSettings, AreReportedOnceWhileTheInstrumentStillAnswers) {
    const SettingsCase& wrong = GetParam();
    startInstrument();
    pc->setFraming(wrong.dataBits, wrong.parity, wrong.stopBits);
    pc->setRaw(wrong.raw);
    expectAnswer({0x00}, 0xD5);
    pc->write({0x01, 0x02});  // more bytes on the same line add no sentence
    // ASSERT rather than EXPECT, because the next check indexes element 0 and must not run on an
    // empty list.
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find(wrong.reportMentions), std::string::npos)
        << instrument->violations()[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongLineSettings,
                         // Parity and data bits other than 8 cannot be set on the pseudo-terminals
                         // of every kernel; their sentences are checked below without a line.
                         ::testing::Values(SettingsCase{"OneStopBit", 8, 'N', 1, true,
                                                        "1 stop bit instead of 2"},
                                           SettingsCase{"NotRaw", 8, 'N', 2, false, "not raw"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LineSpeed : public SimulatorTest {};

TEST_F(LineSpeed, IsKeptFromTheZeroByteUntilTheNextPowerUp) {
    InstrumentConfig config = quickConfig();
    config.autoPowerCycle = true;
    startInstrument(config);
    startBackupMonitor();
    // The monitor was started at the earlier speed, so from here the PC no longer matches the rate
    // the instrument keeps.
    pc->setSpeed(9600);
    pc->write({0x53});
    // The echo still arrives: the mismatch is reported but does not stop the exchange.
    ASSERT_EQ(pc->read(1000), std::optional<std::uint8_t>(0x53));
    ASSERT_EQ(instrument->violations().size(), 1u) << violationsText();
    EXPECT_NE(instrument->violations()[0].find("53h at 9600 bit/s"), std::string::npos)
        << instrument->violations()[0];
    // A new power-up (the monitor waits for its start byte) measures the rate afresh.
    expectAnswer({0x00}, 0xD5);
    expectAnswer(stage1Image(), 0x22);
    // The PC is still at 9600 here, but that is now the rate taken from the new zero byte, so the
    // count stays at one.
    EXPECT_EQ(instrument->violations().size(), 1u) << violationsText();
}

TEST(LineSettingProblems, NameEachSettingThatDiffersFromEightNoneTwoRaw) {
    const LineSettings good{115200, 8, 'N', 2, true};
    EXPECT_TRUE(lineSettingProblems(good).empty());
    struct Case {
        LineSettings settings;
        const char* sentence;
    };
    const Case cases[] = {
        {{115200, 7, 'N', 2, true}, "7 data bits instead of 8"},
        {{115200, 8, 'E', 2, true}, "even parity instead of none"},
        {{115200, 8, 'O', 2, true}, "odd parity instead of none"},
        {{115200, 8, 'M', 2, true}, "mark parity instead of none"},
        {{115200, 8, 'N', 1, true}, "1 stop bit instead of 2"},
        {{115200, 8, 'N', 2, false}, "not raw"},
    };
    for (const Case& c : cases) {
        // Each case changes one setting from the good line, so exactly one problem may come back;
        // its second member holds the sentence.
        const auto problems = lineSettingProblems(c.settings);
        ASSERT_EQ(problems.size(), 1u) << c.sentence;
        EXPECT_NE(problems[0].second.find(c.sentence), std::string::npos) << problems[0].second;
    }
    // Data bits, parity, stop bits and raw mode all differ, which accounts for all four; the 9600
    // adds none, as speed is not judged here.
    EXPECT_EQ(lineSettingProblems({9600, 7, 'E', 1, false}).size(), 4u);
}

// The programs' own serial port, pointed at the simulator through the COMn link.
class ProgramsSerialPort : public SimulatorTest {};

TEST_F(ProgramsSerialPort, ReachesTheSimulatorAsPortNAndSetsTheLineItExpects) {
    startInstrument();
    // The link and the port below must use the same directory and the same number, 3, or open
    // would not find the simulator.
    instrument->linkAsPort(scratch.path(), 3);
    SystemTick ticks;
    const auto owned = makeSystemSerialPort(ticks, scratch.path());
    // Only a reference; owned has to outlive every use of port.
    SerialPort& port = *owned;
    for (int run = 0; run < 2; ++run) {  // the port may be closed and opened again
        ASSERT_TRUE(port.open(3).held);
        port.setParity(kParityNone);
        port.setByteSize(8);
        port.setStopBits(kStopBitsTwo);
        // A rate other than 115200 is fine, since it is set before the zero byte from which the
        // instrument takes its speed.
        port.setBaudRate(38400);
        // Taken before the write, so the wait is counted from before the byte goes out.
        const Tick start = port.tick();
        port.writeByte(0x00);
        EXPECT_EQ(port.waitReply(start, 1000), std::optional<std::uint8_t>(0xD5));
        port.close();
        // Puts the instrument back to waiting for a zero byte, so the second run can expect D5h
        // again.
        instrument->powerCycle();
    }
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

}  // namespace
}  // namespace kl720::sim::test
