/*
 * Checks the journal of runs from the single field up to the file shared by two writers. csvField
 * quotes a value, journalLine joins ten of them into one line, and appendToJournal adds that line
 * to the file, with the header first when the journal is new. The append tests compare the file
 * with journalLine's own output, so they rest on the tests of the line's form. A failed append is
 * reported through the returned text, and nullopt means success.
 */
#include "system/run_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doubles/temp_folder.h"

namespace kl720::test {
namespace {

// Binary mode shows the line ends as they are on disk. A file that cannot be opened gives an empty
// text, not an error.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line ends are dropped, and a last piece without one still counts as a line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// None of these values needs quoting, so the line is simply the fields joined by semicolons. Tests
// that need quotes or empty fields change a copy.
JournalEntry flashEntry() {
    JournalEntry entry;
    entry.start = "2026-12-16T14:03:07+01:00";
    entry.durationMs = 5321;
    entry.program = "flashloader";
    entry.operation = "flash";
    entry.port = "COM1";
    entry.speed = "115200";
    entry.file = "/home/technicien/KL720/KL760.h86";
    entry.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    entry.sectors = "0 3-8";
    entry.result = "ok";
    return entry;
}

TEST(CsvField, QuotesOnlyWhatASpreadsheetWouldSplitAndDoublesQuotes) {
    // The separator is the semicolon, so "a,b" stays bare. A semicolon, a quote, a line feed or a
    // carriage return brings the quotes on, and inner quotes are doubled: dit "non" becomes "dit
    // ""non""". Spaces at the ends are part of the value and are kept.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"ok", "ok"},
        {"", ""},
        {" Bootstap 1: Caractère 22h non recu ", " Bootstap 1: Caractère 22h non recu "},
        {"C:\\KL720\\a;b.h86", "\"C:\\KL720\\a;b.h86\""},
        {"dit \"non\"", "\"dit \"\"non\"\"\""},
        {"deux\nlignes", "\"deux\nlignes\""},
        {"retour\r", "\"retour\r\""},
        {"a,b", "a,b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

TEST(JournalLine, HoldsTheTenFieldsInTheHeadersOrder) {
    EXPECT_EQ(journalLine(flashEntry()),
              "2026-12-16T14:03:07+01:00;5321;flashloader;flash;COM1;115200;"
              "/home/technicien/KL720/KL760.h86;"
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad;0 3-8;ok\n");
    JournalEntry failed = flashEntry();
    // A missing digest leaves two semicolons side by side. The line keeps its ten columns, and the
    // sectors do not slide into the digest's place.
    failed.sha256.clear();
    failed.result = "Fichier \"KL760.h86\" introuvable; vérifier";
    const std::string line = journalLine(failed);
    EXPECT_TRUE(
        line.ends_with("KL760.h86;;0 3-8;\"Fichier \"\"KL760.h86\"\" introuvable; vérifier\"\n"))
        << line;
}

TEST(AppendToJournal, MakesTheJournalWithItsHeaderThenAddsOneLinePerRun) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    JournalEntry backup = flashEntry();
    backup.program = "backuptool";
    backup.operation = "backup";
    backup.sectors.clear();
    backup.result = "non";
    ASSERT_EQ(appendToJournal(path, backup), std::nullopt);

    const std::string text = contentsOf(path);
    EXPECT_EQ(text,
              std::string(kJournalHeader) + "\n" + journalLine(flashEntry()) + journalLine(backup));
    // The header is spelled out once here; the comparison above uses the constant itself and would
    // accept a changed one.
    EXPECT_EQ(linesOf(text).at(0),
              "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat");
}

TEST(AppendToJournal, KeepsWhatAnEarlierJournalHolds) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    // The old line has two fields instead of ten: existing lines are kept as they are, and no
    // second header is added.
    const std::string earlier = std::string(kJournalHeader) + "\nearlier;line\n";
    writeBytes(path, std::vector<std::uint8_t>(earlier.begin(), earlier.end()));
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    EXPECT_EQ(contentsOf(path), earlier + journalLine(flashEntry()));
}

// Two programs sharing the working folder end runs at the same moments, from a journal that is
// not there yet: one header, and every line whole.
TEST(AppendToJournal, TwoWritersAtOnceLeaveOneHeaderAndWholeLines) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    constexpr int kLinesEach = 300;
    JournalEntry flash = flashEntry();
    flash.result = std::string(3000, 'f');  // long lines show a write split in two
    // The second writer fills its result with another letter, so a line mixing the two matches
    // neither expected text.
    JournalEntry backup = flashEntry();
    backup.program = "backuptool";
    backup.result = std::string(3000, 'b');
    std::vector<std::string> problems;
    std::mutex problemsLock;
    // Both threads run this. The mutex guards just the list of problems; the append stays outside
    // it, so that the two writers really compete and appendToJournal alone has to keep them apart.
    const auto writer = [&](const JournalEntry& entry) {
        for (int i = 0; i < kLinesEach; ++i) {
            if (const auto problem = appendToJournal(path, entry)) {
                const std::lock_guard<std::mutex> hold(problemsLock);
                problems.push_back(*problem);
            }
        }
    };
    // A thread copies its arguments unless told otherwise; cref passes the entries by reference,
    // which is sound because both threads are joined before the entries go away.
    std::thread first(writer, std::cref(flash));
    std::thread second(writer, std::cref(backup));
    // Both writers must be done before the list and the file are read without the lock.
    first.join();
    second.join();

    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::vector<std::string> lines = linesOf(contentsOf(path));
    // One header and 2 x 300 lines make 601. A header written twice or a lost line changes the
    // count, and the test stops here before indexing the lines.
    ASSERT_EQ(lines.size(), 1u + 2 * kLinesEach);
    EXPECT_EQ(lines[0], kJournalHeader);
    int flashLines = 0;
    int backupLines = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // linesOf dropped the line end that journalLine includes, so it is put back before
        // comparing.
        const std::string line = lines[i] + "\n";
        if (line == journalLine(flash)) {
            ++flashLines;
        } else if (line == journalLine(backup)) {
            ++backupLines;
        } else {
            // A line runs past 3000 characters; the first 120 are enough to recognise it.
            ADD_FAILURE() << "line " << i << " is mixed: " << lines[i].substr(0, 120);
        }
    }
    EXPECT_EQ(flashLines, kLinesEach);
    EXPECT_EQ(backupLines, kLinesEach);
}

TEST(AppendToJournal, ASpotWhereNoJournalCanBeWrittenGivesTheCauseAndLeavesNothing) {
    TempFolder folder;
    // The missing folder is not created. The cause comes without the full stop that the standard
    // error's text has.
    EXPECT_EQ(appendToJournal(folder.file("absent/Journal_KL720.csv"), flashEntry()),
              "Fichier introuvable");
    // A folder in the journal's place.
    const std::string occupied = folder.file("Journal_KL720.csv");
    std::filesystem::create_directory(occupied);
    // Some cause must be given, whatever its wording.
    const auto problem = appendToJournal(occupied, flashEntry());
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->empty());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    // The one entry left is the folder made above. A lock or working file forgotten by either
    // failed attempt would appear beside it.
    EXPECT_EQ(left, std::vector<std::string>{"Journal_KL720.csv"}) << "no file of its own left";
}

}  // namespace
}  // namespace kl720::test
