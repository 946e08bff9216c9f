/*
 * Injects faults into the simulator's answers and checks what the PC then sees, and that a fault
 * is never counted as a violation by the PC. A table pairs each fault with a function that brings
 * the line up to the step concerned and looks at the answer, often at the neighbouring answers
 * too. One parameterised test starts the instrument with the fault and runs that function. Further
 * tests cover how faults are read from text, how their index is checked and how several of them
 * combine into the plan for one answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "simulator/instrument/instrument_stage_images.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using Clock = std::chrono::steady_clock;

// Declared ahead because the two types need each other: a case holds a function that takes the
// fixture, and the fixture takes the case as its parameter.
class InjectedFault;

// One injected fault and what the PC then sees at that step.
struct FaultCase {
    const char* name;
    // Filled in the order step, index, kind, value, delay in ms. Indexes count from 0, and -1
    // stands for every occurrence of the step. Members left out at the end keep their defaults.
    Fault fault;
    // Called with the instrument started but nothing sent yet, so it has to begin with the zero
    // byte or with one of the bring-up helpers.
    std::function<void(InjectedFault&)> check;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class InjectedFault : public SimulatorTest, public ::testing::WithParamInterface<FaultCase> {
  public:
    // The table below drives the fixture through these.
    void bringUp(const std::vector<std::uint8_t>& stage2) { bringUpLoader(stage2); }
    void answers(const std::vector<std::uint8_t>& sent, std::uint8_t expected) {
        expectAnswer(sent, expected);
    }
    bool silent(int ms = 200) { return staysSilent(ms); }
    RawPcPort& line() { return *pc; }
    void flashMonitor() { startFlashMonitor(); }
    void backupMonitor() { startBackupMonitor(); }
    const std::vector<std::uint8_t>& protection() const { return protectionBytes; }
    // Takes the flash monitor from its start to the erase step; the sector bytes are accepted
    // after it.
    void unprotect() { expectAnswer({0x06}, 0x06); }
};

TEST_P(InjectedFault, ChangesOnlyTheAnswerItNames) {
    InstrumentConfig config = quickConfig();
    config.faults = {GetParam().fault};
    startInstrument(config);
    // An ASSERT that fails inside the function leaves only that function, so the violations are
    // still checked afterwards.
    GetParam().check(*this);
    // A fault is the instrument's doing, never the PC's.
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

std::vector<FaultCase> faultCases() {
    return {
        {"SilentIdentification",
         {Step::RomIdentification, -1, FaultKind::Silent},
         [](InjectedFault& t) {
             t.line().write(0x00);
             EXPECT_TRUE(t.silent());
         }},
        {"WrongIdentification",
         {Step::RomIdentification, 0, FaultKind::WrongByte, 0xC5},
         [](InjectedFault& t) { t.answers({0x00}, 0xC5); }},
        {"LateStage1Answer",
         {Step::Stage1Answer, -1, FaultKind::Late, 0, 400},
         [](InjectedFault& t) {
             t.answers({0x00}, 0xD5);
             // Taken before the image is written, so the time measured covers the transmission as
             // well as the delay and cannot be less than 400 ms.
             const auto sent = Clock::now();
             t.line().write(stage1Image());
             // 250 ms is well short of the 400 ms delay, which leaves the answer still to come for
             // the read below.
             EXPECT_TRUE(t.silent(250)) << "answered before its delay";
             ASSERT_EQ(t.line().read(2000), std::optional<std::uint8_t>(0x22));
             EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(400));
         }},
        {"WrongStage2Answer",
         {Step::Stage2Answer, -1, FaultKind::WrongByte, 0x54},
         [](InjectedFault& t) {
             t.answers({0x00}, 0xD5);
             t.answers(stage1Image(), 0x22);
             t.answers(stage2FlashVariant(), 0x54);
         }},
        {"WrongSecondLoaderFrameReply",
         {Step::LoaderFrameReply, 1, FaultKind::WrongByte, 0x00},
         [](InjectedFault& t) {
             t.bringUp(stage2BackupVariant());
             // This is frame 0, the fault sits on frame 1. The correct reply to 02h 02h would be
             // FCh; the third frame gets its true FBh again, which shows that only one reply
             // changed.
             t.answers({0x02, 0x01}, 0xFD);
             t.answers({0x02, 0x02}, 0x00);
             t.answers({0x02, 0x03}, 0xFB);
         }},
        {"ProtectedSector7",
         {Step::ProtectionBytes, 7, FaultKind::Protected},
         [](InjectedFault& t) {
             t.flashMonitor();
             for (std::size_t sector = 0; sector < 19; ++sector) {
                 // Bit 7 marks a protected sector, so sector 7 reports 87h and the others their
                 // plain number.
                 EXPECT_EQ(t.protection()[sector], sector | (sector == 7 ? 0x80u : 0u));
             }
         }},
        {"SilentProtectionByte3",
         {Step::ProtectionBytes, 3, FaultKind::Silent},
         [](InjectedFault& t) {
             t.bringUp(stage2FlashVariant());
             // An end frame without any data before it is enough to start the flash monitor. Its
             // bytes are read here because only 18 of them will come.
             t.answers({0x01}, 0xFF);
             // Asks for all 19, so the read runs into its time limit and returns what arrived. The
             // bytes after the missing one must not be held up or renumbered.
             const std::vector<std::uint8_t> bytes = t.line().read(19, 300);
             const std::vector<std::uint8_t> expected = {0,  1,  2,  4,  5,  6,  7,  8,  9,
                                                         10, 11, 12, 13, 14, 15, 16, 17, 18};
             EXPECT_EQ(bytes, expected);
         }},
        {"SilentUnprotect",
         {Step::UnprotectAnswer, -1, FaultKind::Silent},
         [](InjectedFault& t) {
             t.flashMonitor();
             t.line().write(0x06);
             EXPECT_TRUE(t.silent());
             t.answers({0x80}, 0x80);  // the monitor went on to the erase all the same
         }},
        {"WrongEraseAnswerSector2",
         {Step::EraseAnswer, 2, FaultKind::WrongByte, 0x05},
         [](InjectedFault& t) {
             t.flashMonitor();
             t.unprotect();
             // The monitor echoes the sector byte both with and without bit 7. The sectors go in
             // order from 0, and the one after the wrong answer is echoed correctly again.
             t.answers({0x00}, 0x00);
             t.answers({0x81}, 0x81);
             t.answers({0x82}, 0x05);
             t.answers({0x03}, 0x03);
         }},
        {"SilentFirstFlashFrameReply",
         {Step::FlashFrameReply, 0, FaultKind::Silent},
         [](InjectedFault& t) {
             t.flashMonitor();
             t.unprotect();
             // Flash frames are taken only after all 19 sectors have had their byte.
             for (std::uint8_t sector = 0; sector < 19; ++sector) {
                 t.answers({static_cast<std::uint8_t>(sector | 0x80)},
                           static_cast<std::uint8_t>(sector | 0x80));
             }
             // Stays without its reply, which would be 100h - 43h = BDh. The next frame is
             // answered with 100h - 44h = BCh, so the monitor did take this one and kept its
             // place.
             t.line().write({0x00, 0x01, 0x00, 0x00, 0x42});
             EXPECT_TRUE(t.silent());
             t.answers({0x00, 0x01, 0x00, 0x01, 0x42}, 0xBC);
         }},
        {"WrongBackupEcho",
         {Step::BackupEcho, -1, FaultKind::WrongByte, 0x73},
         [](InjectedFault& t) {
             t.backupMonitor();
             t.answers({0x53}, 0x73);
         }},
        {"WrongChecksumOfGroup3",
         {Step::BackupByte, 17 * 3 + 16, FaultKind::WrongByte, 0x00},
         [](InjectedFault& t) {
             // The index counts positions in the stream of 17-byte groups: 17 * 3 + 16 = 67 is the
             // sum byte of group 3.
             t.backupMonitor();
             t.answers({0x53}, 0x53);
             t.line().write(0x06);
             const std::vector<std::uint8_t> image = t.line().read(8704, 1000);
             ASSERT_EQ(image.size(), 8704u);
             for (std::size_t group = 0; group < 512; ++group) {
                 unsigned sum = 0;
                 for (std::size_t i = 0; i < 16; ++i) {
                     sum += image[group * 17 + i];
                 }
                 if (group == 3) {
                     // If the true sum were 00h as well, the injected byte would look correct and
                     // the test would pass without showing anything.
                     ASSERT_NE(static_cast<std::uint8_t>(sum), 0x00) << "the fault would not show";
                 }
                 const std::uint8_t expected = group == 3 ? 0x00 : static_cast<std::uint8_t>(sum);
                 ASSERT_EQ(image[group * 17 + 16], expected) << "group " << group;
             }
         }},
        {"StopSendingAt100",
         {Step::BackupByte, 100, FaultKind::StopSending},
         [](InjectedFault& t) {
             t.backupMonitor();
             t.answers({0x53}, 0x53);
             t.line().write(0x06);
             // Positions 0 to 99 are sent, and nothing from position 100 on. The read ends at its
             // time limit with those 100 bytes.
             EXPECT_EQ(t.line().read(8704, 300).size(), 100u);
         }},
        {"SilentRestoreEcho",
         {Step::RestoreEcho, -1, FaultKind::Silent},
         [](InjectedFault& t) {
             t.backupMonitor();
             t.line().write(0x72);
             EXPECT_TRUE(t.silent());
         }},
        {"WrongRestoreReplyGroup1",
         {Step::RestoreGroupReply, 1, FaultKind::WrongByte, 0x20},
         [](InjectedFault& t) {
             t.backupMonitor();
             t.answers({0x72}, 0x72);
             // Sixteen times 01h gives the sum 10h. The same group is sent three times, so the 20h
             // in the middle can come only from the fault.
             const std::vector<std::uint8_t> group(16, 0x01);
             t.answers(group, 0x10);
             t.answers(group, 0x20);
             t.answers(group, 0x10);
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFault, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is step, optional index, kind, and a last part that only WrongByte and Late take: a
// byte in hexadecimal or a delay in decimal. Upper and lower case are alike, and a missing index
// becomes -1.
TEST(FaultParsing, ReadsTheCommandLineForm) {
    struct Case {
        const char* text;
        Step step;
        int index;
        FaultKind kind;
        std::uint8_t value;
        unsigned delayMs;
    };
    const Case cases[] = {
        {"UnprotectAnswer:Silent", Step::UnprotectAnswer, -1, FaultKind::Silent, 0, 0},
        {"EraseAnswer:11:Late:3000", Step::EraseAnswer, 11, FaultKind::Late, 0, 3000},
        {"backupbyte:67:wrongbyte:7f", Step::BackupByte, 67, FaultKind::WrongByte, 0x7F, 0},
        {"ProtectionBytes:5:Protected", Step::ProtectionBytes, 5, FaultKind::Protected, 0, 0},
        {"BackupByte:4000:StopSending", Step::BackupByte, 4000, FaultKind::StopSending, 0, 0},
        {"RomIdentification:WrongByte:C5", Step::RomIdentification, -1, FaultKind::WrongByte, 0xC5,
         0},
    };
    for (const Case& c : cases) {
        const Fault fault = parseFault(c.text);
        EXPECT_EQ(fault.step, c.step) << c.text;
        EXPECT_EQ(fault.index, c.index) << c.text;
        EXPECT_EQ(fault.kind, c.kind) << c.text;
        EXPECT_EQ(fault.value, c.value) << c.text;
        EXPECT_EQ(fault.delayMs, c.delayMs) << c.text;
    }
}

TEST(FaultParsing, RefusesWhatCannotBeMeant) {
    // The refusals cover a missing kind, an unknown step or kind, a missing value, a value over
    // FFh, a value that Silent does not take, two kinds that do not fit their step, and a delay
    // that is no number.
    for (const char* text :
         {"UnprotectAnswer", "NoSuchStep:Silent", "EraseAnswer:3:Sleepy", "EraseAnswer:WrongByte",
          "EraseAnswer:WrongByte:100", "EraseAnswer:Silent:5", "BackupEcho:StopSending",
          "EraseAnswer:2:Protected", "BackupByte:1:Late:soon"}) {
        EXPECT_THROW(parseFault(text), std::invalid_argument) << text;
    }
}

// Each step's index has its own range: a sector, a position in the backup stream, a group, or a
// count that an int holds. A number beyond it must be refused and named, never wrapped into
// another index (4294967295 into -1, every occurrence; 4294967307 into sector 11).
TEST(FaultParsing, TakesEachStepsIndexRangeAndNamesANumberBeyondIt) {
    struct Case {
        const char* text;
        bool accepted;
        int index;          // when accepted
        const char* named;  // when refused: the number and the range the text must show
        const char* rangeNamed;
    };
    // Most steps appear with the first number refused and the last one accepted, such as 8704 and
    // 8703 for the 8704 bytes of a backup. The last case shows that leading zeros do not change a
    // number.
    const Case cases[] = {
        {"BackupByte:4294967295:Silent", false, 0, "4294967295", "0 to 8703"},
        {"EraseAnswer:4294967307:Late:10", false, 0, "4294967307", "0 to 18"},
        {"BackupByte:2147483648:Silent", false, 0, "2147483648", "0 to 8703"},
        {"EraseAnswer:19:Silent", false, 0, "19", "0 to 18"},
        {"ProtectionBytes:19:Protected", false, 0, "19", "0 to 18"},
        {"BackupByte:8704:StopSending", false, 0, "8704", "0 to 8703"},
        {"RestoreGroupReply:512:Silent", false, 0, "512", "0 to 511"},
        {"LoaderFrameReply:2147483648:Silent", false, 0, "2147483648", "0 to 2147483647"},
        {"FlashFrameReply:99999999999999999999:Silent", false, 0, "99999999999999999999",
         "0 to 2147483647"},
        {"EraseAnswer:18:Silent", true, 18, nullptr, nullptr},
        {"ProtectionBytes:0:Protected", true, 0, nullptr, nullptr},
        {"BackupByte:8703:StopSending", true, 8703, nullptr, nullptr},
        {"RestoreGroupReply:511:WrongByte:00", true, 511, nullptr, nullptr},
        {"LoaderFrameReply:2147483647:Silent", true, 2147483647, nullptr, nullptr},
        {"BackupEcho:0007:Silent", true, 7, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            EXPECT_EQ(parseFault(c.text).index, c.index) << c.text;
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the text of the refusal is checked
        // as well.
        try {
            const Fault fault = parseFault(c.text);
            ADD_FAILURE() << c.text << " was taken as index " << fault.index;
        } catch (const std::invalid_argument& refusal) {
            const std::string reason = refusal.what();
            // Searched together with the word before it, so that a short number such as 19 cannot
            // be found by chance elsewhere in the text.
            EXPECT_NE(reason.find(std::string("index ") + c.named), std::string::npos)
                << c.text << ": " << reason;
            EXPECT_NE(reason.find(c.rangeNamed), std::string::npos) << c.text << ": " << reason;
        }
    }
}

// A fault built in code meets the same ranges as one read from the command line.
TEST(FaultChecking, RefusesAnIndexBeyondItsStep) {
    EXPECT_THROW(checkFault({Step::EraseAnswer, 19, FaultKind::Silent}), std::invalid_argument);
    EXPECT_THROW(checkFault({Step::RestoreGroupReply, 512, FaultKind::Silent}),
                 std::invalid_argument);
    // Of the negative numbers -1 has a meaning, every occurrence, and is accepted below; -2 has
    // none.
    EXPECT_THROW(checkFault({Step::BackupByte, -2, FaultKind::Silent}), std::invalid_argument);
    EXPECT_NO_THROW(checkFault({Step::BackupByte, 8703, FaultKind::StopSending}));
    EXPECT_NO_THROW(checkFault({Step::EraseAnswer, -1, FaultKind::Silent}));
}

TEST(FaultPlanning, CombinesTheFaultsOfOneAnswer) {
    const std::vector<Fault> faults = {{Step::EraseAnswer, 4, FaultKind::WrongByte, 0x44},
                                       {Step::EraseAnswer, -1, FaultKind::Late, 0, 30},
                                       {Step::BackupEcho, 4, FaultKind::Silent}};
    // Sector 4 matches the first fault by its index and the second through -1, so the wrong value
    // and the delay both apply to one answer. Sector 5 matches only the second and keeps its own
    // 85h, but late.
    const AnswerPlan sector4 = planAnswer(faults, Step::EraseAnswer, 4, 0x84);
    EXPECT_TRUE(sector4.send);
    EXPECT_EQ(sector4.value, 0x44);
    EXPECT_EQ(sector4.delayMs, 30u);
    const AnswerPlan sector5 = planAnswer(faults, Step::EraseAnswer, 5, 0x85);
    EXPECT_EQ(sector5.value, 0x85);
    EXPECT_EQ(sector5.delayMs, 30u);
    // The fault on this step names index 4, so index 3 is sent as usual.
    EXPECT_TRUE(planAnswer(faults, Step::BackupEcho, 3, 0x53).send);
}

}  // namespace
}  // namespace kl720::sim::test
