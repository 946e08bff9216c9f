/*
 * Runs whole backups and restores and checks what ends up on disk, in the instrument and on the
 * panel. The first test works over a pseudo-terminal in real time and hands the image saved by one
 * bench to a second one. The other two use the scripted instrument, for an existing file and for a
 * file that changes after it was read. An image is 512 groups of 17 bytes, 16 of data and their
 * checksum, so 8192 data bytes make a file of 8704.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backuptool/image_check.h"
#include "backuptool/image_file_writer.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/backuptool/scripted_transfer_bench.h"
#include "tests/backuptool/transfer_bench.h"

namespace kl720 {
namespace {

using test::readBytes;

// End state common to both directions; finalStatus is the text that differs. The byte count is
// hexadecimal: 2000h is 8192, the whole data. The trace ends with the group's checksum, the sum of
// its bytes: 1 + 2 + ... + 16 = 136 = 88h.
void expectCompleteRun(const test::TransferBench& bench, std::string_view finalStatus) {
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.boxes.beeps, 1);
    EXPECT_EQ(bench.panel.boot.text, " Opération terminée ");
    EXPECT_EQ(bench.panel.boot.colour, kGrey);
    EXPECT_EQ(bench.panel.transfer.text, finalStatus);
    EXPECT_EQ(bench.panel.transfer.colour, kGrey);
    EXPECT_EQ(bench.panel.gauge1, 100);
    EXPECT_EQ(bench.panel.gauge2, 100);
    EXPECT_EQ(bench.panel.byteCount, " 2000");
    // The sample data's last group holds 01h to 10h.
    EXPECT_EQ(bench.panel.trace, "01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10-88");
    ASSERT_GE(bench.panel.events.size(), 2u);
    EXPECT_EQ(bench.panel.events[bench.panel.events.size() - 2], "port selector: enabled");
    EXPECT_EQ(bench.panel.events.back(), "speed selector: enabled");
    EXPECT_TRUE(bench.port.isOpen());
    EXPECT_TRUE(bench.instrument->violations().empty()) << bench.instrument->violations().front();
}

// Both runs end to end over the pseudo-terminal: the simulator on the paced line and the real
// clock.
TEST(TransferRoundTrip, BackupSavesTheInstrumentDataAndRestoreBringsItBack) {
    const auto sampleImage = test::imageOf(sim::sampleDataBytes());
    std::vector<std::uint8_t> image;
    {
        test::TransferBench source;
        source.backUp();
        expectCompleteRun(source, " Sauvegarde terminée ");
        image = readBytes(source.backupFile);
        EXPECT_EQ(image, sampleImage);
        EXPECT_EQ(source.instrument->receivedByMonitor(), (std::vector<std::uint8_t>{0x53, 0x06}));
        EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(source.backupFile).empty());
    }
    ASSERT_EQ(image.size(), kImageBytes);

    const auto changedData = test::patternedData(3);
    // If the target already held the sample data, a restore that wrote nothing would pass.
    ASSERT_NE(changedData, sim::sampleDataBytes());
    test::TransferBench target({}, changedData);
    test::writeBytes(target.backupFile, image);
    target.restore();
    expectCompleteRun(target, " Restitution terminée ");
    target.instrument->stop();
    EXPECT_EQ(readBytes(target.dataFile), sim::sampleDataBytes());
    EXPECT_EQ(readBytes(target.backupFile), image);
}

// Against the scripted instrument on the fake clock.
TEST(TransferRoundTrip, BackupReplacesAnEarlierImageOnceTheOperatorAgrees) {
    test::ScriptedTransferBench bench;
    test::writeBytes(bench.backupFile, test::imageOf(test::patternedData(9)));
    bench.backUp();
    // The question itself counts as a shown box, so a single entry means that no failure box
    // followed it.
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "question");
    EXPECT_EQ(bench.boxes.shown[0].text, "Voulez-vous le remplacer?");
    EXPECT_EQ(bench.boxes.shown[0].caption, "Fichier de sauvegarde déjà existant!");
    EXPECT_FALSE(bench.boxes.shown[0].errorIcon);
    EXPECT_EQ(readBytes(bench.backupFile), test::imageOf(sim::sampleDataBytes()));
    EXPECT_EQ(bench.receivedByMonitor(), (std::vector<std::uint8_t>{0x53, 0x06}));
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
}

// The image restored is the one the checks before the run read, whatever the file holds by the
// time the instrument is ready for it.
TEST(TransferRoundTrip, ARestoreSendsTheImageAsTheChecksBeforeItReadIt) {
    test::ScriptedTransferBench bench({}, test::patternedData(3));
    test::writeBytes(bench.backupFile, test::imageOf(sim::sampleDataBytes()));
    // The snapshot is taken while the file holds the sample image. The file then gets another
    // sound image, so a second read would pass the soundness check and show up just as wrong data
    // in the instrument, which starts with a third set.
    RunFiles files;
    ASSERT_TRUE(holdsSoundImage(files.snapshot(bench.backupFile, kImageExtent).bytes()));
    test::writeBytes(bench.backupFile, test::imageOf(test::patternedData(9)));
    bench.run.files = &files;
    bench.restore();
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.instrument.data, sim::sampleDataBytes());
}

}  // namespace
}  // namespace kl720
