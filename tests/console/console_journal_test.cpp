/*
 * Drives the console program through run() and compares the journal rows it leaves with the exit
 * statuses, the image's hash and the error text. The first test makes four runs in one folder, so
 * a row's index is the order of its run, and the later runs rest on the image the first one saved.
 * The second test moves the journal elsewhere, then names a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "system/sha256.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"

// Every run of the console program leaves its line in the working folder's run journal, or in
// the one --journal names; a journal it cannot write changes nothing of the run.

namespace kl720::test {
namespace {

class ConsoleJournal : public ConsoleBench {
  protected:
    // Set before a test calls startInstrument(), as these tests make several runs on one start of
    // the instrument.
    ConsoleJournal() { config.autoPowerCycle = true; }

    const std::string journal = folder.file("Journal_KL720.csv");
};

TEST_F(ConsoleJournal, EachRunLeavesItsLineWhateverItsEnd) {
    startInstrument();
    ASSERT_EQ(run({"backup", "KL720.sav"}).status, 0);
    // Hashed straight after the backup: the restore reads this same file, so both rows must carry
    // this hash.
    const std::string saved = *fileSha256(image);
    ASSERT_EQ(run({"restore", "--speed", "57600", "KL720.sav"}).status, 0);
    // KL720.sav now exists from the first run, so this backup would replace it.
    const ConsoleResult declined = run({"backup", "KL720.sav"});  // no terminal, no --force
    ASSERT_EQ(declined.status, 1);
    // absent.h86 is never created, yet the row still gives its full path and the sectors of the
    // type, 0-18.
    const ConsoleResult refused = run({"flash", "--type", "fabrication", "absent.h86"});
    ASSERT_EQ(refused.status, 1);

    const auto rows = journalRows(journal);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 15u);
        EXPECT_EQ(row[kJournalProgram], "kl720");
        EXPECT_EQ(row[kJournalPort], "COM1");
    }
    EXPECT_EQ(rows[0][kJournalOperation], "backup");
    EXPECT_EQ(rows[0][kJournalSpeed], "115200");
    EXPECT_EQ(rows[0][kJournalFile], image);
    EXPECT_EQ(rows[0][kJournalSha], saved);
    EXPECT_EQ(rows[0][kJournalResult], "ok");
    EXPECT_EQ(rows[1][kJournalOperation], "restore");
    EXPECT_EQ(rows[1][kJournalSpeed], "57600");
    EXPECT_EQ(rows[1][kJournalSha], saved);
    EXPECT_EQ(rows[1][kJournalResult], "ok");
    EXPECT_EQ(rows[2][kJournalResult], "non");
    EXPECT_EQ(rows[2][kJournalSha], "") << "the image in place is not this run's";
    EXPECT_EQ(rows[3][kJournalOperation], "flash");
    EXPECT_EQ(rows[3][kJournalFile], folder.file("absent.h86"));
    EXPECT_EQ(rows[3][kJournalSha], "");
    EXPECT_EQ(rows[3][kJournalSectors], "0-18");
    // The refusal the operator read, after the program's name.
    EXPECT_EQ("kl720 flash: " + rows[3][kJournalResult] + "\n", refused.err) << refused.err;
}

TEST_F(ConsoleJournal, TheJournalOptionNamesAnotherFileAndOneThatCannotBeWrittenIsOneLine) {
    startInstrument();
    const ConsoleResult elsewhere = run({"backup", "--journal", "ligne3.csv", "KL720.sav"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_FALSE(std::filesystem::exists(journal));
    ASSERT_EQ(journalRows(folder.file("ligne3.csv")).size(), 1u);

    // The folder "absent" does not exist, so the journal cannot be created there.
    const ConsoleResult unwritable =
        run({"restore", "--journal", "absent/journal.csv", "KL720.sav"});
    EXPECT_EQ(unwritable.status, 0) << "the run's own outcome stands";
    EXPECT_EQ(lastLine(unwritable.out).rfind("kl720 restore: réussi en ", 0), 0u);
    EXPECT_EQ(unwritable.err,
              "kl720: journal absent/journal.csv non écrit : Fichier introuvable\n");
}

}  // namespace
}  // namespace kl720::test
