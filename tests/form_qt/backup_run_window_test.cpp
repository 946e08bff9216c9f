/*
 * Runs the backup tool's real window against a simulated instrument on a linked port, from the
 * click to the journal line. Each test starts a run through a button or the menu, lets Qt's event
 * loop turn until the window is no longer busy, then reads the widgets, the recorded boxes, the
 * files and the journal. A restore needs the image a backup leaves in the folder, so the restore
 * tests make a backup first.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>
#include <filesystem>

#include "form_qt/qt_colours.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "system/sha256.h"
#include "tests/form_qt/painted_texts.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"
#include "tests/support/journal_lines.h"

namespace kl720::form_qt::test {
namespace {

using namespace ::kl720::test::journal_columns;
using ::kl720::test::journalRows;

// The backup tool in a folder with the generated monitor file, and the simulated instrument on
// COM1 at 115200 bit/s, ready for run after run.
class BackupRunWindowTest : public ::testing::Test {
  protected:
    BackupRunWindowTest() {
        sim::writeSampleFiles(bench.folder());
        // The settings and the instrument's port must be there before the window is built, because
        // it reads the first and opens the second as it starts up.
        bench.writeText("Vits_com.txt", "115200");
        sim::InstrumentConfig config;
        config.autoPowerCycle = true;
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(bench.folder(), 1);
        instrument->start();
        window = std::make_unique<BackupWindow>(bench.boxes);
        window->show();
    }

    void runToTheEnd(const std::function<void()>& start) {
        start();
        // Checked straight after start, with no event loop between: the click or menu action must
        // itself have begun the run. Otherwise the wait below would end at once and the test would
        // read the state before the run.
        ASSERT_TRUE(window->busy());
        ASSERT_TRUE(waitUntil([&] { return !window->busy(); }, 60000));
    }

    void expectCompleteTransfer(const std::string& status) {
        const BackupForm& form = window->form();
        EXPECT_EQ(textOf(form.Lb_etat_boot->text()), " Opération terminée ");
        EXPECT_EQ(textOf(form.Lb_etat_flash->text()), status);
        EXPECT_EQ(form.Lb_etat_flash->palette().color(QPalette::Window), toQColor(kGrey));
        EXPECT_EQ(form.Gauge1->value(), 100);
        EXPECT_EQ(form.Gauge2->value(), 100);
        // The count is in hexadecimal: 512 groups of 16 data bytes make 8192, which is 2000h.
        EXPECT_EQ(textOf(form.Lb_adresse_ecrit0->text()), " 2000");
        // The sample data's last group holds 01h to 10h; its checksum is 88h.
        EXPECT_EQ(textOf(form.Edit1->text()), "01-02-03-04-05-06-07-08-09-0A-0B-0C-0D-0E-0F-10-88");
        EXPECT_FALSE(form.Edit1->isVisible());
        EXPECT_TRUE(form.Port->isEnabled());
        EXPECT_TRUE(form.Vitesse->isEnabled());
        // The backup tool keeps its port between runs.
        EXPECT_TRUE(window->port().isOpen());
    }

    WindowBench bench;
    std::unique_ptr<sim::Instrument> instrument;
    // Declared last, so it is destroyed first, while the instrument it talks to and the boxes it
    // refers to still exist.
    std::unique_ptr<BackupWindow> window;
};

TEST_F(BackupRunWindowTest, BackupThenRestoreThroughTheWindow) {
    const BackupForm& form = window->form();
    // Made before the first click, so that the idle text is recorded ahead of the run's own
    // states.
    PaintedTexts transferStates(*form.Lb_etat_flash);

    runToTheEnd([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    // The text after << is evaluated only when the check fails, and then there is a box for
    // front() to return.
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.boxes.beeps, 1);
    expectCompleteTransfer(" Sauvegarde terminée ");
    // 512 groups of 17 bytes: 16 of data and the checksum.
    EXPECT_EQ(std::filesystem::file_size(bench.file("KL720.sav")), 8704u);
    EXPECT_EQ(transferStates.texts,
              (std::vector<std::string>{"Etat inactif", " Sauvegarde en cours ",
                                        " Sauvegarde terminée "}));

    // Emptied so that the trace expected after the restore cannot be the one the backup left.
    form.Edit1->clear();
    runToTheEnd([&] { QTest::mouseClick(form.Button2, Qt::LeftButton); });
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.boxes.beeps, 2);
    expectCompleteTransfer(" Restitution terminée ");
    EXPECT_TRUE(instrument->violations().empty()) << instrument->violations().front();

    // Both runs in the journal of the working folder, the image's digest on each.
    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // Taken after both runs: the same digest on both rows also shows that the restore left the
    // image as the backup wrote it.
    const std::string digest = *fileSha256(bench.file("KL720.sav"));
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
        {rows[0], "backup"}, {rows[1], "restore"}};
    for (const auto& [row, operation] : runs) {
        ASSERT_EQ(row.size(), 15u) << operation;
        EXPECT_EQ(row[kJournalProgram], "backuptool");
        EXPECT_EQ(row[kJournalOperation], operation);
        EXPECT_EQ(row[kJournalPort], "COM1");
        EXPECT_EQ(row[kJournalSpeed], "115200");
        EXPECT_EQ(row[kJournalFile], bench.file("KL720.sav"));
        EXPECT_EQ(row[kJournalSha], digest) << operation;
        EXPECT_EQ(row[kJournalSectors], "");
        EXPECT_EQ(row[kJournalResult], "ok") << operation;
        // The state is the instrument's: a backup only reads it, a restore brings it up to the
        // image.
        EXPECT_EQ(row[kJournalState], operation == "backup" ? "inchangé" : "à jour");
    }
}

// The line is made anew while the window holds its port, as when a USB adapter is pulled out and
// plugged in again: the restore, which runs on the port held, opens it again first.
TEST_F(BackupRunWindowTest, ARestoreAfterTheLineWasMadeAnewOpensThePortAgain) {
    const BackupForm& form = window->form();
    runToTheEnd([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    ASSERT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;

    // The old instrument has to go before a new one links itself under the same port number in the
    // same folder. The window is left alone and still holds the port it opened on the old line.
    instrument.reset();
    sim::InstrumentConfig config;
    config.autoPowerCycle = true;
    instrument = std::make_unique<sim::Instrument>(config);
    instrument->linkAsPort(bench.folder(), 1);
    instrument->start();
    runToTheEnd([&] { QTest::mouseClick(form.Button2, Qt::LeftButton); });
    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    expectCompleteTransfer(" Restitution terminée ");
    EXPECT_TRUE(instrument->violations().empty()) << instrument->violations().front();
    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at(kJournalOperation), "restore");
    EXPECT_EQ(rows[1].at(kJournalResult), "ok");
}

// A restore whose group 40 gets no answer: the window shows its box and its yellow status as it
// always did; the journal says how much of the image the instrument holds.
TEST_F(BackupRunWindowTest, AFailedRestoreLeavesTheWindowAsItWasAndTheJournalSaysTheDataAreMixed) {
    const BackupForm& form = window->form();
    runToTheEnd([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    ASSERT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    // Set after the backup, so that the image is complete and only the restore meets the silence.
    instrument->setFaults({{sim::Step::RestoreGroupReply, 40, sim::FaultKind::Silent}});
    runToTheEnd([&] { QTest::mouseClick(form.Button2, Qt::LeftButton); });

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].text, "Checksum incorrecte");
    // The status keeps the text of the transfer under way, as no closing status is shown after the
    // failure.
    EXPECT_EQ(textOf(form.Lb_etat_flash->text()), " Restitution en cours ");
    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at(kJournalResult), "Checksum incorrecte");
    // Groups count from 0: groups 0 to 39 were answered, which makes 40 written, and group 40 was
    // sent without an answer, so the instrument may hold part of it.
    EXPECT_EQ(rows[1].at(kJournalState),
              "données mêlées: 40 groupes sur 512 écrits, le groupe 40 peut-être en partie");
}

TEST_F(BackupRunWindowTest, TheMenuBackupAsksBeforeReplacingAndCancelLeavesTheFile) {
    // Any content will do, since the file's presence raises the question; this one is easy to
    // recognise afterwards.
    bench.writeText("KL720.sav", "earlier image");
    bench.boxes.answers = {false};
    // Triggers the menu's action directly, without opening the menu. The run counts as begun even
    // though the answer ends it before any transfer.
    runToTheEnd([&] { window->form().Fichier1->trigger(); });
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "question");
    EXPECT_EQ(bench.boxes.shown[0].text, "Voulez-vous le remplacer?");
    EXPECT_EQ(bench.boxes.shown[0].caption, "Fichier de sauvegarde déjà existant!");
    EXPECT_FALSE(bench.boxes.shown[0].errorIcon);
    EXPECT_EQ(bench.readText("KL720.sav"), "earlier image");
    EXPECT_EQ(textOf(window->form().Lb_etat_flash->text()), "Etat inactif");
    EXPECT_EQ(window->form().Gauge2->value(), 0);
    EXPECT_TRUE(window->form().Port->isEnabled());
    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    // A run the operator cancels still gets its journal line, with the answer as its result.
    EXPECT_EQ(rows[0].at(kJournalResult), "non");
    EXPECT_EQ(rows[0].at(kJournalSha), "") << "the earlier image is not this run's";
}

}  // namespace
}  // namespace kl720::form_qt::test
