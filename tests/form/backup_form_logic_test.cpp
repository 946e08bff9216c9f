#include "form/backup_form_logic.h"

#include <gtest/gtest.h>

#include "backuptool/backup_image.h"
#include "simulator/memory/sample_files.h"
#include "tests/form/fake_window.h"

namespace kl720::test {
namespace {

class BackupFormLogicTest : public ::testing::Test {
  protected:
    BackupFormLogicTest() {
        sim::writeSampleFiles(bench.folder.path());
        logic.FormCreate();
    }

    std::string imagePath() const { return bench.folder.file("KL720.sav"); }

    LogicBench bench;
    form::BackupFormLogic logic{bench.view, bench.thread, bench.thread.boxes, bench.portMaker()};
};

std::vector<std::uint8_t> dataPattern(std::uint8_t seed) {
    std::vector<std::uint8_t> data(kImageDataBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return data;
}

// The 8192 data bytes of an image, without the group sums.
std::vector<std::uint8_t> dataOf(const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (i % kGroupBytes != kGroupDataBytes) {
            data.push_back(image[i]);
        }
    }
    return data;
}

TEST_F(BackupFormLogicTest, ABackupThenARestoreCarryTheDataBytesBothWays) {
    EXPECT_EQ(bench.view.texts["Label2"], imagePath());
    bench.instrument->data = dataPattern(3);
    logic.clicked("Button1");
    ASSERT_TRUE(bench.thread.boxes.shown.empty()) << bench.thread.boxes.shown.front().text;
    const std::vector<std::uint8_t> image = readBytes(imagePath());
    ASSERT_EQ(image.size(), kImageBytes);
    EXPECT_EQ(dataOf(image), dataPattern(3));
    // The count of data bytes, in hexadecimal.
    EXPECT_EQ(bench.thread.textsOf("Lb_adresse_ecrit0").back(), " 2000");

    bench.instrument.emplace(*bench.port);
    bench.instrument->data = dataPattern(90);
    logic.clicked("Button2");
    ASSERT_TRUE(bench.thread.boxes.shown.empty()) << bench.thread.boxes.shown.front().text;
    EXPECT_EQ(bench.instrument->data, dataPattern(3));
    EXPECT_EQ(bench.instrument->complaints(), std::vector<std::string>{});
    EXPECT_EQ(bench.thread.runs, 2);
}

TEST_F(BackupFormLogicTest, TheMenuCommandsStartTheSameRunsAndSortieClosesPortAndWindow) {
    bench.instrument->data = dataPattern(5);
    logic.clicked("Fichier1");
    EXPECT_EQ(dataOf(readBytes(imagePath())), dataPattern(5));
    bench.instrument.emplace(*bench.port);
    logic.clicked("restitution1");
    EXPECT_EQ(bench.instrument->data, dataPattern(5));

    logic.clicked("exit1");
    EXPECT_FALSE(bench.port->isOpen());
    EXPECT_EQ(bench.view.closes, 1);
}

TEST_F(BackupFormLogicTest, TheFileDialogOffersBackupImages) {
    bench.view.fileAnswer = bench.folder.file("other.sav");
    logic.clicked("Fichier2");
    ASSERT_EQ(bench.view.dialogs.size(), 1u);
    EXPECT_EQ(bench.view.dialogs[0].filter, "(*.sav)");
    EXPECT_EQ(bench.view.dialogs[0].extension, "sav");
    EXPECT_EQ(logic.backupFile(), bench.folder.file("other.sav"));
    EXPECT_EQ(bench.view.texts["Label2"], bench.folder.file("other.sav"));
}

// An image chosen over a file the programs read or keep would leave them without it: the backup
// is refused with the system's text for a file that may not be written, before the instrument
// hears a byte, and the file stays as it was.
TEST_F(BackupFormLogicTest, ABackupOverAMonitorTheApplicationOrTheJournalIsRefusedBeforeAnyByte) {
    // The journal is made by the first refusal's line and is the last file tried.
    for (const char* kept : {"Sauv_720.h86", "bootstra.h86", "KL760.h86", "Journal_KL720.csv"}) {
        const std::string path = bench.folder.file(kept);
        const std::vector<std::uint8_t> before = readBytes(path);
        bench.view.fileAnswer = path;
        logic.clicked("Fichier2");
        bench.instrument.emplace(*bench.port);
        bench.thread.boxes.shown.clear();
        logic.clicked("Button1");
        ASSERT_EQ(bench.thread.boxes.shown.size(), 1u) << kept;
        EXPECT_EQ(bench.thread.boxes.shown[0].kind, "standard error") << kept;
        EXPECT_EQ(bench.thread.boxes.shown[0].text, "Accès au fichier refusé.") << kept;
        EXPECT_EQ(bench.instrument->phase(), ScriptedInstrument::Phase::RomLoader) << kept;
        // The journal too: a run never adds its line to its own image.
        EXPECT_EQ(readBytes(path), before) << kept;
    }
}

}  // namespace
}  // namespace kl720::test
