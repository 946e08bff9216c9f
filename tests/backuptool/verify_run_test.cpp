/*
 * Checks runVerify, which compares the instrument's data with an image on disk through the same
 * exchange as a backup. A finished run returns a comparison, equal or not; a failed or refused run
 * returns none and shows one box. The tests therefore tell three outcomes apart: beep and equal,
 * differences without beep or box, and a box without a result. Most of them list the folder's
 * bytes before and after the run, since a verification must leave the files alone. The failure and
 * refusal tests are tables of cases, one for faults on the line and one for images that are
 * unusable from the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backuptool/transfer_run.h"
#include "system/standard_error.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/backuptool/scripted_transfer_bench.h"

namespace kl720 {
namespace {

using sim::Step;
using test::faultAt;

constexpr std::uint8_t kBackupCommand = 0x53;

// Every file of the folder with its bytes: a verification creates, changes and removes none.
std::map<std::string, std::vector<std::uint8_t>> folderContents(const std::string& folder) {
    // Keyed by name, so two listings compare equal whatever order the iterator gives. The iterator
    // doesn't go down into subfolders, and each entry is read as a plain file.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readBytes(entry.path().string());
    }
    return files;
}

// Looks for the whole event string, not a part of it. A panel text keeps its own leading space
// after the "transfer: " prefix, hence the two spaces in the events sought.
bool hasEvent(const test::RecordingTransferPanel& panel, const std::string& event) {
    return std::find(panel.events.begin(), panel.events.end(), event) != panel.events.end();
}

TEST(VerifyRun, EqualImageEndsWithTheBeepAndLeavesEveryFileAsItWas) {
    const auto data = test::patternedData(2);
    test::ScriptedTransferBench bench({}, data);
    test::writeBytes(bench.backupFile, test::imageOf(data));
    // Taken after the image is written and before the run; any earlier and the image itself would
    // count as a change.
    const auto before = folderContents(bench.folder.path());

    const std::optional<ImageComparison> comparison = runVerify(bench.run);

    ASSERT_TRUE(comparison.has_value());
    EXPECT_TRUE(comparison->equal());
    EXPECT_EQ(bench.boxes.beeps, 1);
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    // The final status replaces this text on the panel, so it can be found only in the event
    // history.
    EXPECT_TRUE(hasEvent(bench.panel, "transfer:  Vérification en cours "));
    EXPECT_EQ(bench.panel.transfer.text, " Vérification terminée ");
    EXPECT_EQ(bench.panel.transfer.colour, kGrey);
    EXPECT_EQ(bench.panel.gauge2, 100);
    EXPECT_EQ(bench.panel.byteCount, " 2000");
    EXPECT_EQ(bench.panel.events.back(), "speed selector: enabled");
    EXPECT_EQ(folderContents(bench.folder.path()), before);
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
}

TEST(VerifyRun, OneByteOffIsNamedWithoutBeepOrBox) {
    const auto data = test::patternedData(2);
    auto instrumentData = data;
    // The change is made in the instrument's copy alone. Address 0A37h divided by 16 gives group
    // A3h, byte 7, which is what the comparison must name.
    instrumentData[0x0A37] ^= 0x5A;
    test::ScriptedTransferBench bench({}, instrumentData);
    test::writeBytes(bench.backupFile, test::imageOf(data));
    const auto before = folderContents(bench.folder.path());

    const std::optional<ImageComparison> comparison = runVerify(bench.run);

    // A difference is still a result: the optional is filled and equal() is false. An empty
    // optional is kept for runs that failed or were refused.
    ASSERT_TRUE(comparison.has_value());
    EXPECT_FALSE(comparison->equal());
    // Both sides have matching checksums in every group, so the difference must be reported as
    // differing bytes and not as a damaged group on either side.
    EXPECT_TRUE(comparison->damagedFirst.empty());
    EXPECT_TRUE(comparison->damagedSecond.empty());
    ASSERT_EQ(comparison->groups.size(), 1u);
    EXPECT_EQ(comparison->groups[0].group, 0xA3u);
    ASSERT_EQ(comparison->groups[0].bytes.size(), 1u);
    EXPECT_EQ(comparison->groups[0].bytes[0].address, 0x0A37);
    EXPECT_EQ(comparison->groups[0].bytes[0].first, data[0x0A37]);  // the image's
    EXPECT_EQ(comparison->groups[0].bytes[0].second, instrumentData[0x0A37]);
    EXPECT_EQ(bench.boxes.beeps, 0);
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.panel.transfer.text, " Vérification terminée ");
    EXPECT_EQ(folderContents(bench.folder.path()), before);
}

// On the wire, on the gauges and on the trace a verification is a backup, byte for byte and
// millisecond for millisecond of the fake clock.
TEST(VerifyRun, ExchangesWhatABackupExchanges) {
    const auto data = test::patternedData(6);
    test::ScriptedTransferBench backup({}, data);
    backup.backUp();
    // Makes sure the reference run succeeded; two runs that failed alike would also exchange the
    // same bytes.
    ASSERT_EQ(test::readBytes(backup.backupFile), test::imageOf(data));

    test::ScriptedTransferBench verification({}, data);
    test::writeBytes(verification.backupFile, test::imageOf(data));
    ASSERT_TRUE(runVerify(verification.run).has_value());

    EXPECT_EQ(verification.port.writes(), backup.port.writes());
    EXPECT_EQ(verification.receivedByMonitor(), backup.receivedByMonitor());
    EXPECT_EQ(verification.receivedByMonitor(), (std::vector<std::uint8_t>{kBackupCommand, 0x06}));
    // Equal end times on the fake clock mean that the verification adds no wait of its own,
    // neither for reading the image nor for comparing.
    EXPECT_EQ(verification.clock.now(), backup.clock.now());
    EXPECT_EQ(verification.panel.gaugeHistory[1], backup.panel.gaugeHistory[1]);
    EXPECT_EQ(verification.panel.trace, backup.panel.trace);
    EXPECT_EQ(verification.panel.byteCount, backup.panel.byteCount);
}

// The backup's failures, unchanged, and no file touched.
struct FailureCase {
    const char* name;
    test::Fault fault;
    const char* text;
    Colour transferColour;  // Lb_etat_flash at the end
    // Counts what reached the monitor: 1 when the echo fails, as just the command 53h went out,
    // and 2 once the stream has begun, as 06h was sent after a good echo.
    std::size_t bytesToMonitor;
};

// googletest calls this to print the parameter of a failing case; without it the struct would
// appear as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class VerifyFailure : public testing::TestWithParam<FailureCase> {};

// The image on disk is sound and equals the instrument's data, so the scripted fault is the sole
// cause of failure. Stream positions count from 0 in groups of 17: byte 1000 = 58 * 17 + 14 is a
// data byte of group 58, while 17 * 256 + 16 = 4368 is the checksum of group 256.
TEST_P(VerifyFailure, IsTheBackupsOwn) {
    const FailureCase& c = GetParam();
    const auto data = test::patternedData(8);
    test::ScriptedTransferBench bench({c.fault}, data);
    test::writeBytes(bench.backupFile, test::imageOf(data));
    const auto before = folderContents(bench.folder.path());

    EXPECT_FALSE(runVerify(bench.run).has_value());

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "failure");
    EXPECT_EQ(bench.boxes.shown[0].text, c.text);
    EXPECT_EQ(bench.boxes.shown[0].caption, "Défaut de communication");
    EXPECT_EQ(bench.boxes.beeps, 0);
    EXPECT_EQ(bench.panel.transfer.colour, c.transferColour);
    // The count stays blank even when the stream breaks off after many good bytes, so a partial
    // run never looks like a finished one.
    EXPECT_EQ(bench.panel.byteCount, "");
    EXPECT_EQ(bench.receivedByMonitor().size(), c.bytesToMonitor);
    EXPECT_EQ(bench.panel.events.back(), "speed selector: enabled");
    EXPECT_EQ(folderContents(bench.folder.path()), before);
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outcomes, VerifyFailure,
    testing::Values(
        FailureCase{"SilentInstrument", faultAt(Step::BackupEcho).silent(),
                    "Sauvegarde non prise en compte", kGrey, 1},
        FailureCase{"WrongEcho", faultAt(Step::BackupEcho).wrong(0x73),
                    "Sauvegarde non prise en compte", kGrey, 1},
        FailureCase{"EchoPastItsLimit", faultAt(Step::BackupEcho).late(5100),
                    "Sauvegarde non prise en compte", kGrey, 1},
        FailureCase{"StreamStops", faultAt(Step::BackupByte, 1000).stopSending(),
                    "Donnée non reçue", kLightYellow, 2},
        FailureCase{"WrongGroupChecksum", faultAt(Step::BackupByte, 17 * 256 + 16).wrong(0x5A),
                    "Checksum incorrecte", kLightYellow, 2}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
// clang-format on

// An image that cannot be verified against is refused before the instrument is woken.
enum class Flaw { Truncated, AlteredGroup, Missing };

struct RefusalCase {
    const char* name;
    Flaw flaw;
    const char* kind;
    // Owns its text, unlike the other fields, because the missing-image case takes it from
    // fileFailure(ENOENT) at run time and not from a literal.
    std::string text;
    const char* caption;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class VerifyRefusal : public testing::TestWithParam<RefusalCase> {};

// The instrument has no fault here; the image alone is spoiled, in one of three ways. The refusal
// must come before the first byte is written to the port.
TEST_P(VerifyRefusal, SendsNothing) {
    const RefusalCase& c = GetParam();
    const auto data = test::patternedData(9);
    test::ScriptedTransferBench bench({}, data);
    auto image = test::imageOf(data);
    if (c.flaw == Flaw::Truncated) {
        // One byte short, 8703 in place of 8704, so the size alone must be enough for a refusal.
        image.pop_back();
    } else if (c.flaw == Flaw::AlteredGroup) {
        // Byte 3 of group 511, at offset 8690. Its checksum is left as it was and no longer
        // matches, while the file's size stays right.
        image[17 * 511 + 3] ^= 0x40;  // the last group, read only after all the others
    }
    // For Missing no file is created, and the folder comparison at the end also shows that the run
    // didn't create one.
    if (c.flaw != Flaw::Missing) {
        test::writeBytes(bench.backupFile, image);
    }
    const auto before = folderContents(bench.folder.path());

    EXPECT_FALSE(runVerify(bench.run).has_value());

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, c.kind);
    EXPECT_EQ(bench.boxes.shown[0].text, c.text);
    EXPECT_EQ(bench.boxes.shown[0].caption, c.caption);
    EXPECT_EQ(bench.boxes.beeps, 0);
    // Nothing was written to the port, and the instrument is still in its ROM loader: the monitor
    // wasn't even loaded.
    EXPECT_TRUE(bench.port.written().empty());
    EXPECT_EQ(bench.instrument.phase(), test::ScriptedInstrument::Phase::RomLoader);
    EXPECT_EQ(bench.panel.transfer.text, "Etat inactif");
    EXPECT_EQ(folderContents(bench.folder.path()), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outcomes, VerifyRefusal,
    testing::Values(
        RefusalCase{"TruncatedImage", Flaw::Truncated, "failure",
                    "Fichier de sauvegarde incomplet ou altéré",
                    "Défaut de données du fichier de sauvegarde"},
        RefusalCase{"AlteredGroup", Flaw::AlteredGroup, "failure",
                    "Fichier de sauvegarde incomplet ou altéré",
                    "Défaut de données du fichier de sauvegarde"},
        RefusalCase{"MissingImage", Flaw::Missing, "standard error",
                    fileFailure(ENOENT).text(), ""}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace kl720
