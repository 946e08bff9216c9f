/*
 * Plays short scripted runs against a journal in a temporary folder and reads back the last line
 * they left there. A run goes through runJournalled, or through a JournalledRun held by the test
 * and ended with finish; the boxes it shows pass on to a recording double and also decide the
 * line's result. What the run notes on the way, such as sectors, a written image's digest or the
 * instrument's answers, fills the other fields. The optional string that comes back concerns the
 * journal alone, so a failed run still gives nullopt when its line was written.
 */
#include "journal/journalled_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "doubles/temp_folder.h"
#include "journal/journal_name.h"
#include "system/sha256.h"
#include "system/standard_error.h"
#include "system/station_names.h"
#include "tests/support/journal_lines.h"

namespace kl720::test {
namespace {

// The fields of the journal's last line.
std::vector<std::string> lastLineFields(const std::string& path) {
    // An empty journal gives an empty vector, so a size check on the fields fails cleanly instead
    // of back() being called on no rows.
    const auto rows = journalRows(path);
    return rows.empty() ? std::vector<std::string>{} : rows.back();
}

// Each test gets a new folder with no journal in it and an image file already in place. The
// recording double lasts for the whole test, so its boxes and beeps add up over several runs.
class JournalledRunTest : public testing::Test {
  protected:
    // The body runs once the members are initialised, so the folder and the path exist before the
    // image is written. Its three bytes are those that abcDigest belongs to; changing one means
    // changing the other.
    JournalledRunTest() { writeBytes(file, {'a', 'b', 'c'}); }

    // The fields after the file, such as the instrument and the monitor, keep their defaults; a
    // test that needs them sets them itself.
    RunIdentity identity(JournalledOperation operation) const {
        return {"backuptool", operation, "COM2", "9600", file};
    }

    // Declared before the paths because members are initialised in declaration order and both
    // paths are built from it.
    TempFolder folder;
    const std::string journal = folder.file("Journal_KL720.csv");
    const std::string file = folder.file("KL720.sav");
    const std::string abcDigest =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    RecordingBoxes shown;
};

// Every kind of end a run has in a window, with what the operator saw and what the line says.
TEST_F(JournalledRunTest, EachKindOfEndGivesItsResult) {
    // The first box that ends the run gives the result, kept with its spaces. A beep gives "ok", a
    // refused question "non", and a run that shows nothing "inachevé".
    const struct {
        const char* name;
        std::function<void(MessageBoxes&)> run;
        const char* result;
    } cases[] = {
        {"completed", [](MessageBoxes& boxes) { boxes.beep(); }, "ok"},
        {"failure",
         [](MessageBoxes& boxes) { boxes.failure(" Checksum non reçue ou incorrecte ", "ERREUR"); },
         " Checksum non reçue ou incorrecte "},
        {"port", [](MessageBoxes& boxes) { boxes.plainNotice("CreateFile failed!", "ERROR"); },
         "CreateFile failed!"},
        {"file", [](MessageBoxes& boxes) { boxes.standardError("Fichier introuvable."); },
         "Fichier introuvable."},
        {"no",
         [](MessageBoxes& boxes) {
             // The double answers false in the "no" case, so the run returns without a beep and
             // the refusal alone has to give the result.
             if (!boxes.question("Remplacer ?", "Sauvegarde", QuestionIcon::None)) {
                 return;
             }
             boxes.beep();
         },
         "non"},
        {"yes then a failure",
         [](MessageBoxes& boxes) {
             // The answer is yes, so the question leaves the result open. Of the two failures that
             // follow, "second" is kept and "third" does not replace it.
             boxes.question("Remplacer ?", "Sauvegarde", QuestionIcon::None);
             boxes.failure("second", "ERREUR");
             boxes.failure("third", "ERREUR");
         },
         "second"},
        {"silent", [](MessageBoxes&) {}, "inachevé"},
        {"thrown",
         [](MessageBoxes&) {
             // No box is shown by the run itself: runJournalled turns the exception into the
             // standard report and still writes the line.
             throw StandardError("'Vitesse' n'est pas une valeur entière correcte.");
         },
         "'Vitesse' n'est pas une valeur entière correcte."},
    };
    for (const auto& c : cases) {
        // Set again on each turn, so that an answer from one case does not serve another; it is
        // false for "no" alone.
        shown.answers = {std::string(c.name) != "no"};
        const auto problem = runJournalled(journal, identity(JournalledOperation::Restore), shown,
                                           [&](JournalledRun& run) { c.run(run.boxes()); });
        ASSERT_EQ(problem, std::nullopt) << c.name;
        const auto fields = lastLineFields(journal);
        ASSERT_EQ(fields.size(), 15u) << c.name;
        EXPECT_EQ(fields[kJournalResult], c.result) << c.name;
        EXPECT_EQ(fields[kJournalSha], abcDigest)
            << c.name << ": the image sent, read at the start";
    }
    // The operator saw every box as the run showed it, the thrown failure in the standard report.
    ASSERT_FALSE(shown.shown.empty());
    // This relies on "thrown" being the last case of the table; a case added after it would change
    // which box is last.
    EXPECT_EQ(shown.shown.back().kind, "standard error");
    EXPECT_EQ(shown.shown.back().text, "'Vitesse' n'est pas une valeur entière correcte.");
    // Only "completed" reaches its beep, since "no" returns before its own.
    EXPECT_EQ(shown.beeps, 1);
}

TEST_F(JournalledRunTest, WritesWhoWhatWhereAndHowLong) {
    runJournalled(journal,
                  {"flashloader", JournalledOperation::Flash, "COM1", "115200", file, "KL-2291"},
                  shown, [](JournalledRun& run) {
                      run.noteSectors("0 3-8");
                      run.boxes().beep();
                  });
    const auto fields = lastLineFields(journal);
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[kJournalStation], journalNameOrEmpty(platform::stationName()));
    EXPECT_EQ(fields[kJournalAccount], journalNameOrEmpty(platform::accountName()));
    EXPECT_FALSE(fields[kJournalAccount].empty()) << "the test runs under an account";
    EXPECT_EQ(fields[kJournalInstrument], "KL-2291");
    EXPECT_EQ(fields[kJournalState], "à jour");
    EXPECT_EQ(fields[kJournalProgram], "flashloader");
    EXPECT_EQ(fields[kJournalOperation], "flash");
    EXPECT_EQ(fields[kJournalPort], "COM1");
    EXPECT_EQ(fields[kJournalSpeed], "115200");
    EXPECT_EQ(fields[kJournalFile], file);
    EXPECT_EQ(fields[kJournalSha], abcDigest);
    EXPECT_EQ(fields[kJournalSectors], "0 3-8");
    // A local time with its offset, as in 2026-12-16T14:03:07+01:00: 10 characters of date, the T,
    // 8 of time and 6 of offset make 25.
    EXPECT_EQ(fields[kJournalStart].size(), 25u) << fields[kJournalStart];
    // stoul throws on a field without digits, so this also proves that a number was written; the
    // bound of ten seconds leaves room for a slow machine.
    EXPECT_LT(std::stoul(fields[kJournalDuration]), 10000u);
}

// A journal that another program's link leads to the run's own file or monitor would have its
// line appended there: it is not written, and says why.
TEST_F(JournalledRunTest, AJournalThatLeadsToTheRunsFileOrMonitorIsNotWritten) {
    const std::string monitor = folder.file("Sauv_720.h86");
    writeBytes(monitor, {':', '0', '0'});
    RunIdentity withMonitor = identity(JournalledOperation::Restore);
    withMonitor.monitor = monitor;
    for (const std::string& own : {file, monitor}) {
        const std::vector<std::uint8_t> before = readBytes(own);
        // The same file under two spellings. The second passes through a folder "sub" that this
        // test does not create, so comparing the path strings as given would miss it.
        for (const std::string& name :
             {own, folder.file("sub/../" + own.substr(own.rfind('/') + 1))}) {
            const auto problem = runJournalled(name, withMonitor, shown,
                                               [](JournalledRun& run) { run.boxes().beep(); });
            // The message names the journal as the caller spelled it and the other file as the
            // identity holds it.
            EXPECT_EQ(problem, "journal " + name + " non écrit : c'est aussi " + own);
            EXPECT_EQ(readBytes(own), before);
        }
    }
}

// A backup's digest is that of the image it wrote, and only once the run has made it whole: not
// what the file holds when the run ends, which another program may have replaced meanwhile. A
// flash or a restore whose file cannot be read has none.
TEST_F(JournalledRunTest, ABackupDigestsItsNewImageOnlyWhenItEndedWell) {
    std::string written;
    runJournalled(journal, identity(JournalledOperation::Backup), shown, [&](JournalledRun& run) {
        writeBytes(file, {'n', 'e', 'w'});
        // Taken while the file holds "new", before the next write replaces it; the expected digest
        // cannot be had from the file later.
        written = *fileSha256(file);
        run.noteWrittenImage(written);
        writeBytes(file, {'o', 't', 'h', 'e', 'r'});  // another program's image, put in place
        run.boxes().beep();
    });
    EXPECT_EQ(lastLineFields(journal)[kJournalSha], written);
    // The file now holds "other" and began as "abc". With both digests different from the noted
    // one, the line can only have it from noteWrittenImage, not from a read at the start or the
    // end.
    EXPECT_NE(*fileSha256(file), written);
    EXPECT_NE(written, abcDigest);

    runJournalled(journal, identity(JournalledOperation::Backup), shown, [](JournalledRun& run) {
        run.boxes().failure(" Sauvegarde échouée ", "ERREUR");
    });
    // The file is still there and readable, but this run noted no image, so the field stays empty.
    EXPECT_EQ(lastLineFields(journal)[kJournalSha], "") << "the earlier image is not this run's";

    runJournalled(
        journal,
        {"flashloader", JournalledOperation::Flash, "COM1", "115200", folder.file("absent.h86")},
        shown, [](JournalledRun& run) { run.boxes().standardError("Fichier introuvable."); });
    EXPECT_EQ(lastLineFields(journal)[kJournalSha], "");
}

// The `etat` of each operation's line, from what the run told of the instrument's answers and how
// it ended; the warning that goes with one that needs another run.
TEST_F(JournalledRunTest, EachOperationsLineSaysWhatTheInstrumentHolds) {
    // Sectors 0 to 10 are asked and answered, 11 is asked only. The state therefore counts 0-10 as
    // erased and names 11 apart, as one whose erasure is unknown.
    const auto silentAtSector11 = [](JournalledRun& run) {
        for (int n = 0; n < 11; ++n) {
            run.instrumentState().eraseAsked(n);
            run.instrumentState().eraseAnswered(n, true);
        }
        run.instrumentState().eraseAsked(11);
        run.boxes().failure("Fin d\"effacement bloc 11: Réponse non recue ou incorrecte", "E");
    };
    // Groups 0 to 39 are confirmed, which makes the 40 written; group 40 is started without
    // confirmation, so it may be there in part.
    const auto silentAtGroup40 = [](JournalledRun& run) {
        for (unsigned group = 0; group < 40; ++group) {
            run.instrumentState().groupStarted(group);
            run.instrumentState().groupConfirmed(group);
        }
        run.instrumentState().groupStarted(40);
        run.boxes().failure("Checksum incorrecte", "Défaut de communication");
    };
    const auto completed = [](JournalledRun& run) { run.boxes().beep(); };
    // The state follows what was told of the instrument, not the result alone: the last case fails
    // before any erase is asked, so its flash leaves "inchangé" and no warning.
    const struct {
        JournalledOperation operation;
        std::function<void(JournalledRun&)> run;
        const char* state;
        bool warned;
    } cases[] = {
        {JournalledOperation::Flash, silentAtSector11,
         "programme incomplet: secteurs effacés 0-10, effacement du secteur 11 sans réponse "
         "valable, rien écrit",
         true},
        {JournalledOperation::Flash, completed, "à jour", false},
        {JournalledOperation::Restore, silentAtGroup40,
         "données mêlées: 40 groupes sur 512 écrits, le groupe 40 peut-être en partie", true},
        {JournalledOperation::Restore, completed, "à jour", false},
        {JournalledOperation::Backup, completed, "inchangé", false},
        {JournalledOperation::Verify, completed, "inchangé", false},
        {JournalledOperation::Flash, [](JournalledRun& run) { run.boxes().failure("x", "y"); },
         "inchangé", false},
    };
    for (const auto& c : cases) {
        // The run is held here rather than passed to runJournalled because warning() is asked of
        // it after the end. finish() comes first, as it writes the line that is read next.
        JournalledRun run(journal, identity(c.operation), shown);
        c.run(run);
        ASSERT_EQ(run.finish(), std::nullopt);
        EXPECT_EQ(lastLineFields(journal)[kJournalState], c.state);
        EXPECT_EQ(run.warning().has_value(), c.warned) << c.state;
    }
}

// A journal that cannot be written changes nothing of the run: one line names it and the cause.
TEST_F(JournalledRunTest, AJournalThatCannotBeWrittenIsOneLineAndTheRunStaysAsItIs) {
    // The folder "absent" is never made, so the journal cannot be created there.
    const std::string nowhere = folder.file("absent/Journal_KL720.csv");
    const auto problem = runJournalled(nowhere, identity(JournalledOperation::Restore), shown,
                                       [](JournalledRun& run) { run.boxes().beep(); });
    EXPECT_EQ(problem, "journal " + nowhere + " non écrit : Fichier introuvable");
    EXPECT_EQ(shown.beeps, 1);
    // The trouble comes back to the caller alone: the operator gets no box for it, and the beep
    // shows that the run went to its end.
    EXPECT_TRUE(shown.shown.empty());
}

TEST(SectorListText, WritesRunsOfThreeOrMoreAsTheirEnds) {
    // Two neighbours stay apart, as in "3 4" and the end of "0 2 4 5"; three make a range. The
    // ranges that end at 18 check that a run still open at the array's last index is written too.
    const struct {
        std::vector<int> selected;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0, 3, 4, 5, 6, 7, 8}, "0 3-8"},
        {{3, 4}, "3 4"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, "0-18"},
        {{11}, "11"},
        {{16, 17, 18}, "16-18"},
        {{0, 2, 4, 5}, "0 2 4 5"},
    };
    for (const auto& c : cases) {
        // The braces set the 19 flags to false, so only the sectors listed are selected; a number
        // in the table must stay within 0 to 18.
        std::array<bool, 19> selected{};
        for (const int n : c.selected) {
            selected[static_cast<std::size_t>(n)] = true;
        }
        EXPECT_EQ(sectorListText(selected), c.text);
    }
}

}  // namespace
}  // namespace kl720::test
