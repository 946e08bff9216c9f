#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/backuptool/image_bytes.h"
#include "tests/backuptool/scripted_transfer_bench.h"

namespace kl720 {
namespace {

using sim::Step;
using test::Fault;
using test::faultAt;

enum class Run { Backup, Restore };

// Answers of a backup or a restore held back on the fake clock: taken within their limit, refused
// beyond it (a wait may overrun its limit by one 40 ms read, so "beyond" means by more than that).
struct LimitCase {
    const char* name;
    Run run;
    std::vector<Fault> faults;
    const char* text;  // the failure's text, or none when the run completes
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(AnswerLimit, IsKeptToTheMillisecondOfTheFakeClock) {
    const LimitCase& c = GetParam();
    const auto data = test::patternedData(4);
    test::ScriptedTransferBench bench(c.faults,
                                      c.run == Run::Backup ? data : test::patternedData(1));
    if (c.run == Run::Restore) {
        test::writeBytes(bench.backupFile, test::imageOf(data));
    }
    c.run == Run::Backup ? bench.backUp() : bench.restore();

    if (c.text == nullptr) {
        EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
        EXPECT_EQ(bench.boxes.beeps, 1);
        EXPECT_EQ(bench.panel.transfer.text,
                  c.run == Run::Backup ? " Sauvegarde terminée " : " Restitution terminée ");
        if (c.run == Run::Backup) {
            EXPECT_EQ(test::readBytes(bench.backupFile), test::imageOf(data));
        } else {
            EXPECT_EQ(bench.instrument.data, data);
        }
    } else {
        ASSERT_EQ(bench.boxes.shown.size(), 1u);
        EXPECT_EQ(bench.boxes.shown[0].text, c.text);
        EXPECT_EQ(bench.boxes.shown[0].caption, "Défaut de communication");
        EXPECT_EQ(bench.boxes.beeps, 0);
    }
    EXPECT_EQ(bench.panel.events.back(), "speed selector: enabled");
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Limits, AnswerLimit,
    testing::Values(
        LimitCase{"BackupEchoAt5000ms", Run::Backup,
                  {faultAt(Step::BackupEcho).late(5000)}, nullptr},
        LimitCase{"BackupEchoAt5100ms", Run::Backup,
                  {faultAt(Step::BackupEcho).late(5100)}, "Sauvegarde non prise en compte"},
        LimitCase{"FirstBackupByteAt1000ms", Run::Backup,
                  {faultAt(Step::BackupByte, 0).late(1000)}, nullptr},
        LimitCase{"FirstBackupByteAt1100ms", Run::Backup,
                  {faultAt(Step::BackupByte, 0).late(1100)}, "Donnée non reçue"},
        // Each byte has its own 1000 ms from when the wait for it begins; the whole stream has
        // no limit: the last byte comes 2.7 s after the start byte.
        LimitCase{"EveryBackupByteHasItsOwnLimit", Run::Backup,
                  {faultAt(Step::BackupByte, 100).late(900),
                   faultAt(Step::BackupByte, 5000).late(1800),
                   faultAt(Step::BackupByte, 8703).late(2700)}, nullptr},
        LimitCase{"AGroupChecksumLate", Run::Backup,
                  {faultAt(Step::BackupByte, 16).late(1100)}, "Donnée non reçue"},
        LimitCase{"RestoreEchoAt1000ms", Run::Restore,
                  {faultAt(Step::RestoreEcho).late(1000)}, nullptr},
        LimitCase{"RestoreEchoAt1100ms", Run::Restore,
                  {faultAt(Step::RestoreEcho).late(1100)}, "Restitution non prise en compte"},
        LimitCase{"LastGroupAnswerAt1000ms", Run::Restore,
                  {faultAt(Step::RestoreGroupReply, 511).late(1000)}, nullptr},
        LimitCase{"LastGroupAnswerAt1100ms", Run::Restore,
                  {faultAt(Step::RestoreGroupReply, 511).late(1100)}, "Checksum incorrecte"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace kl720
