/*
 * Runs backups and restores that end early and checks everything such a run leaves behind: boxes,
 * display, bytes sent and the backup file. Each table row is one case; expectFailure builds a
 * bench with the row's faults, plants the earlier file, runs the transfer and compares. The same
 * function serves a scripted instrument on a fake clock and, for two cases, the simulator in real
 * time. Positions count image bytes in groups of 17, sixteen data bytes and their checksum.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "backuptool/image_file_writer.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/backuptool/scripted_transfer_bench.h"
#include "tests/backuptool/transfer_bench.h"

namespace kl720 {
namespace {

using sim::Step;
using test::faultAt;

enum class Run { Backup, Restore };

// What lies in the backup file before the run.
enum class Prior {
    None,
    Image,
    ImageWithChecksum20h,
    ReadOnlyImage,
    TruncatedImage,
    AlteredImage,
    // This value and the next one change the monitor file and not the backup file, which is then
    // absent before the run and must be absent after it.
    EmptyMonitorFile,
    DamagedMonitorFile,  // one record's checksum does not match its bytes
};

// Compared field by field with the boxes the bench recorded, in the order they were shown.
struct Box {
    std::string kind;
    std::string text;
    std::string caption;
};

// One way for a run to end, on an instrument that takes faults of type FaultType.
template <typename FaultType>
struct FailureCaseOf {
    // Rows fill these fields by position, so moving one shifts every row. The name also becomes
    // part of the test's name, where gtest takes only letters, digits and underscores and no
    // duplicates.
    const char* name;
    Run run;
    std::vector<FaultType> faults;
    Prior prior;
    // Left empty where the run must end without asking, as when the command's echo is missing or
    // wrong.
    std::vector<bool> answers;  // to the replace question
    std::vector<Box> boxes;
    std::string bootStatus;
    std::string transferStatus;
    Colour transferColour;
    int gauge2;
    // 0 when the run ends before the command, 1 when it ends after the command alone. A backup
    // that goes ahead sends a second byte. A restore sends 16 bytes a group, since the checksum is
    // not sent but compared with the instrument's answer.
    std::size_t bytesToMonitor;  // the command byte included
};

template <typename FaultType>
void PrintTo(const FailureCaseOf<FaultType>& c, std::ostream* os) {
    *os << c.name;
}

// The wrong-echo cases answer 0x73 and 0x52, each a single bit (0x20) away from the command sent,
// so the echo has to match exactly.
constexpr std::uint8_t kBackupCommand = 0x53;
constexpr std::uint8_t kRestoreCommand = 0x72;
const std::string kLoaded = " Opération terminée ";
const std::string kIdle = "Etat inactif";
const Box kReplaceQuestion{"question", "Voulez-vous le remplacer?",
                           "Fichier de sauvegarde déjà existant!"};
const Box kDamagedImage{"failure", "Fichier de sauvegarde incomplet ou altéré",
                        "Défaut de données du fichier de sauvegarde"};

// The wrong byte is this group's checksum, at 17 * 256 + 16 = 4368. It is counted before it is
// judged, so 4369 bytes are on the gauge: 50 percent.
constexpr int kFailingGroup = 256;
// Lies in group 58, which starts at 986. If the stream stops here, 1000 bytes were counted. If
// only this byte is left out, the group still fills with 17 bytes and fails at 17 * 59 = 1003.
// Both show 11 percent.
constexpr int kMissingPosition = 1000;
// The refused answer leaves the gauge at 17 * 300 + 16 = 5116 bytes, 58 percent: the group's data
// is counted, its checksum not yet. The monitor has then received 1 + 16 * 301 = 4817 bytes.
constexpr int kRefusedGroup = 300;
// Ends at 186 bytes counted, 2 percent, and 177 bytes sent. The group altered in priorBytes must
// be this same one.
constexpr int kSilentGroup = 10;

std::vector<std::uint8_t> earlierImage() {
    return test::imageOf(test::patternedData(5));
}

// Called only for the values that put an image in the backup file. Image and ReadOnlyImage take
// the default branch unchanged; the read-only access is set by expectFailure.
std::vector<std::uint8_t> priorBytes(Prior prior) {
    auto image = earlierImage();
    switch (prior) {
        case Prior::TruncatedImage:
            image.pop_back();
            break;
        // The silent group holds 20h and fifteen 00h, so its checksum is 20h: the blank that a
        // silent instrument must never pass for.
        case Prior::ImageWithChecksum20h:
            // Clears bytes 170 to 186, the whole of group 10, before its first data byte and its
            // checksum are set.
            std::fill_n(image.begin() + 17 * kSilentGroup, 17, std::uint8_t{0});
            image[17 * kSilentGroup] = 0x20;
            image[17 * kSilentGroup + 16] = 0x20;
            break;
        // Data byte 5 of group 200 differs from what its stored checksum says.
        case Prior::AlteredImage:
            // Byte 3405. Flipping a bit changes the byte whatever it was, and the stored checksum
            // at 3416 is left alone.
            image[17 * 200 + 5] ^= 0x40;
            break;
        default:
            break;
    }
    return image;
}

// Runs the case on a new bench and checks the boxes, the display, the end steps, what reached the
// monitor and that the backup file is as it was.
template <typename Bench, typename FaultType>
void expectFailure(const FailureCaseOf<FaultType>& c) {
    // Both benches must offer the same member names, as this code is compiled once for each.
    Bench bench(c.faults);
    // Stays empty when no backup file was planted; the end of the function then requires that none
    // was created.
    std::optional<std::vector<std::uint8_t>> before;
    if (c.prior == Prior::EmptyMonitorFile) {
        test::writeBytes(bench.stage3File, {});
    } else if (c.prior == Prior::DamagedMonitorFile) {
        std::vector<std::uint8_t> text = test::readBytes(bench.stage3File);
        // Finds the ':' that opens the second record by searching again just past the first one.
        const auto second =
            std::find(std::find(text.begin(), text.end(), ':') + 1, text.end(), ':');
        // A failed ASSERT returns from the function, which is why it has to return void.
        ASSERT_NE(second, text.end());
        // In an Intel HEX record nine characters (the ':', length, address and type) precede the
        // data, so this is the first data digit. It becomes another valid digit, so the record
        // still parses and only its checksum is wrong.
        second[9] = second[9] == '1' ? '2' : '1';
        test::writeBytes(bench.stage3File, text);
    } else if (c.prior != Prior::None) {
        before = priorBytes(c.prior);
        test::writeBytes(bench.backupFile, *before);
        if (c.prior == Prior::ReadOnlyImage) {
            // Only after the bytes are written, since a read-only file could not normally be
            // opened for writing.
            ASSERT_EQ(::chmod(bench.backupFile.c_str(), 0444), 0);
        }
    }
    bench.boxes.answers = c.answers;

    c.run == Run::Backup ? bench.backUp() : bench.restore();

    // Ends the test on a different count, so the loop never indexes past the boxes shown.
    ASSERT_EQ(bench.boxes.shown.size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(bench.boxes.shown[i].kind, c.boxes[i].kind);
        EXPECT_EQ(bench.boxes.shown[i].text, c.boxes[i].text);
        EXPECT_EQ(bench.boxes.shown[i].caption, c.boxes[i].caption);
    }
    EXPECT_EQ(bench.boxes.beeps, 0) << "a failed run ended with the completion beep";
    EXPECT_EQ(bench.panel.boot.text, c.bootStatus);
    EXPECT_EQ(bench.panel.transfer.text, c.transferStatus);
    EXPECT_EQ(bench.panel.transfer.colour, c.transferColour);
    EXPECT_EQ(bench.panel.gauge2, c.gauge2);
    EXPECT_EQ(bench.panel.byteCount, "");
    // The trace shows the last group only, and no case gets that far: the latest stops at group
    // 300 of 0 to 511.
    EXPECT_EQ(bench.panel.trace, "");
    // With fewer than two events the index below would wrap round, the size being unsigned.
    ASSERT_GE(bench.panel.events.size(), 2u);
    EXPECT_EQ(bench.panel.events[bench.panel.events.size() - 2], "port selector: enabled");
    EXPECT_EQ(bench.panel.events.back(), "speed selector: enabled");
    EXPECT_TRUE(bench.port.isOpen());

    // A copy, as one bench returns a reference and the other a value.
    const std::vector<std::uint8_t> received = bench.receivedByMonitor();
    EXPECT_EQ(received.size(), c.bytesToMonitor);
    if (!received.empty()) {
        EXPECT_EQ(received.front(), c.run == Run::Backup ? kBackupCommand : kRestoreCommand);
    }
    if (before) {
        EXPECT_EQ(test::readBytes(bench.backupFile), *before);
    } else {
        EXPECT_FALSE(std::filesystem::exists(bench.backupFile));
    }
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(bench.backupFile).empty());
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
    // The branch is not instantiated for the other bench, so only the scripted port needs a
    // `written()`. It goes further than the count above: not a single byte may have left the port.
    if constexpr (std::is_same_v<Bench, test::ScriptedTransferBench>) {
        if (c.prior == Prior::EmptyMonitorFile || c.prior == Prior::DamagedMonitorFile) {
            EXPECT_TRUE(bench.port.written().empty()) << "a damaged monitor is never sent";
        }
    }
}

const Box kBackupRefused{"failure", "Sauvegarde non prise en compte", "Défaut de communication"};
const Box kRestoreRefused{"failure", "Restitution non prise en compte", "Défaut de communication"};
const Box kWrongChecksum{"failure", "Checksum incorrecte", "Défaut de communication"};

// Gauge2 after `bytes` image bytes have been counted.
constexpr int percentAfter(int bytes) {
    // Multiplies first, as `bytes / 8704` alone would be 0 for any unfinished image; the division
    // then rounds down, so 186 bytes give 2 and not 2.1.
    return bytes * 100 / 8704;
}

// Against the scripted instrument on the fake clock: every limit is waited out at once.
using FailureCase = FailureCaseOf<test::Fault>;

// A fixture of its own for each case type, since a parameterised suite takes one parameter type.
class TransferFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(TransferFailureTest, EndsWithItsReportAndDisplayAndKeepsTheImage) {
    expectFailure<test::ScriptedTransferBench>(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TransferFailureTest,
    testing::Values(
        FailureCase{"BackupNoEcho", Run::Backup,
                    {faultAt(Step::BackupEcho).silent()}, Prior::Image, {},
                    {kBackupRefused}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"BackupWrongEcho", Run::Backup,
                    {faultAt(Step::BackupEcho).wrong(0x73)}, Prior::Image, {},
                    {kBackupRefused}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"BackupReplaceCancelled", Run::Backup,
                    {}, Prior::Image, {false},
                    {kReplaceQuestion}, kLoaded, kIdle, kGrey, 0, 1},
        // known before the loader is woken, which would otherwise be left in the monitor
        FailureCase{"BackupReadOnlyFile", Run::Backup,
                    {}, Prior::ReadOnlyImage, {},
                    {{"standard error", "Accès au fichier refusé.", ""}},
                    kIdle, kIdle, kGrey, 0, 0},
        FailureCase{"BackupWrongGroupChecksum", Run::Backup,
                    {faultAt(Step::BackupByte, 17 * kFailingGroup + 16).wrong(0x5A)},
                    Prior::Image, {true},
                    {kReplaceQuestion, kWrongChecksum},
                    kLoaded, " Sauvegarde en cours ", kLightYellow,
                    percentAfter(17 * (kFailingGroup + 1)), 2},
        FailureCase{"BackupByteMissing", Run::Backup,
                    {faultAt(Step::BackupByte, kMissingPosition).stopSending()},
                    Prior::None, {},
                    {{"failure", "Donnée non reçue", "Défaut de communication"}},
                    kLoaded, " Sauvegarde en cours ", kLightYellow,
                    percentAfter(kMissingPosition), 2},
        // the stream goes on one byte short: the group's checksum is taken from the next group
        FailureCase{"BackupByteLeftOut", Run::Backup,
                    {faultAt(Step::BackupByte, kMissingPosition).silent()},
                    Prior::None, {},
                    {kWrongChecksum},
                    kLoaded, " Sauvegarde en cours ", kLightYellow,
                    percentAfter(17 * (kMissingPosition / 17 + 1)), 2},
        FailureCase{"BackupEmptyMonitorFile", Run::Backup,
                    {}, Prior::EmptyMonitorFile, {},
                    {{"standard error", "Lecture au-delà de la fin de fichier.", ""}},
                    kIdle, kIdle, kGrey, 0, 0},
        FailureCase{"RestoreDamagedMonitorFile", Run::Restore,
                    {}, Prior::DamagedMonitorFile, {},
                    {{"failure", "Checksum d'enregistrement incorrecte",
                      "Défaut de données en bootstrap 3"}},
                    kIdle, kIdle, kGrey, 0, 0},
        FailureCase{"RestoreNoEcho", Run::Restore,
                    {faultAt(Step::RestoreEcho).silent()}, Prior::Image, {},
                    {kRestoreRefused}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"RestoreWrongEcho", Run::Restore,
                    {faultAt(Step::RestoreEcho).wrong(0x52)}, Prior::Image, {},
                    {kRestoreRefused}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"RestoreNoImageFile", Run::Restore,
                    {}, Prior::None, {},
                    {{"failure", "Selectionnez le fichier a restituer", "Fichier inexistant"}},
                    kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"RestoreTruncatedImage", Run::Restore,
                    {}, Prior::TruncatedImage, {},
                    {kDamagedImage}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"RestoreAlteredGroup", Run::Restore,
                    {}, Prior::AlteredImage, {},
                    {kDamagedImage}, kLoaded, kIdle, kGrey, 0, 1},
        FailureCase{"RestoreWrongAnswer", Run::Restore,
                    {faultAt(Step::RestoreGroupReply, kRefusedGroup).wrong(0x00)},
                    Prior::Image, {},
                    {kWrongChecksum}, kLoaded, " Restitution en cours ", kLightYellow,
                    percentAfter(17 * kRefusedGroup + 16), 1 + 16 * (kRefusedGroup + 1)},
        FailureCase{"RestoreSilentOnChecksum20h", Run::Restore,
                    {faultAt(Step::RestoreGroupReply, kSilentGroup).silent()},
                    Prior::ImageWithChecksum20h, {},
                    {kWrongChecksum}, kLoaded, " Restitution en cours ", kLightYellow,
                    percentAfter(17 * kSilentGroup + 16), 1 + 16 * (kSilentGroup + 1)}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
// clang-format on

// Two of the same endings over the pseudo-terminal, through the simulator's own faults: a wrong
// group checksum in the paced backup stream and a wrong group answer in a paced restore.
using LineFailureCase = FailureCaseOf<sim::Fault>;

class TransferFailureOnTheLine : public testing::TestWithParam<LineFailureCase> {};

// The two rows repeat cases of the scripted table with the same expected values, so a change to
// one of those endings has to be made in both tables.
TEST_P(TransferFailureOnTheLine, EndsWithItsReportAndDisplayAndKeepsTheImage) {
    expectFailure<test::TransferBench>(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TransferFailureOnTheLine,
    testing::Values(
        LineFailureCase{"BackupWrongGroupChecksum", Run::Backup,
                        {{sim::Step::BackupByte, 17 * kFailingGroup + 16,
                          sim::FaultKind::WrongByte, 0x5A}},
                        Prior::Image, {true},
                        {kReplaceQuestion, kWrongChecksum},
                        kLoaded, " Sauvegarde en cours ", kLightYellow,
                        percentAfter(17 * (kFailingGroup + 1)), 2},
        LineFailureCase{"RestoreWrongAnswer", Run::Restore,
                        {{sim::Step::RestoreGroupReply, kRefusedGroup,
                          sim::FaultKind::WrongByte, 0x00}},
                        Prior::Image, {},
                        {kWrongChecksum}, kLoaded, " Restitution en cours ", kLightYellow,
                        percentAfter(17 * kRefusedGroup + 16), 1 + 16 * (kRefusedGroup + 1)}),
    [](const testing::TestParamInfo<LineFailureCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace kl720
