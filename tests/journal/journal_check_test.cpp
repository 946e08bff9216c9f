#include "journal/journal_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "journal/run_journal.h"
#include "system/file_platform.h"

// kl720 journal's check of a journal's chain: a journal the programs wrote holds; each way a
// person or another program can change it is named at the first line it breaks.

namespace kl720::test {
namespace {

// Builds run n for n from 0 to 9: the digit is pasted after a 0 to make the minutes, so 10 would
// give a malformed time. Run 3 alone has a failure text, with a double quote in it, so that the
// journal's quoting is exercised on that character as well as on the ';' in each file name.
JournalEntry run(int n) {
    JournalEntry entry;
    entry.start = "2026-12-16T14:0" + std::to_string(n) + ":07+01:00";
    entry.durationMs = 5000u + static_cast<unsigned>(n);
    entry.program = "kl720";
    entry.operation = n % 2 == 0 ? "flash" : "backup";
    entry.port = "COM" + std::to_string(n);
    entry.speed = "115200";
    entry.file = "C:\\KL720\\a;b" + std::to_string(n) + ".h86";  // quoted: it holds a ';'
    entry.result = n == 3 ? "Fin d\"effacement bloc 11: Réponse non recue ou incorrecte" : "ok";
    entry.station = "ATELIER-3";
    entry.account = "technicien";
    entry.instrument = "KL-229" + std::to_string(n);
    entry.state = "à jour";
    return entry;
}

// Each test gets its own folder and journal. `folder` must stay declared before `path`, which is
// initialised from it.
class JournalCheck : public testing::Test {
  protected:
    // A journal of five runs, as the programs write it: lines 2 to 6 of the file.
    JournalCheck() {
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(appendToJournal(path, run(n)), std::nullopt);
        }
        // Taken after the last append, without their line ends: index 0 is the header and index n
        // is run n.
        lines = linesOf(readText(path));
    }

    ChainCheck check() {
        // A test may check several files in turn; without this, runs of the previous file would be
        // counted again.
        runs.clear();
        std::FILE* file = platform::openStreamForReading(path);
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_NE(file, nullptr);
        JournalReader reader(file);
        ChainCheck result = checkJournalChain(
            reader, [this](const std::vector<std::string>& fields) { runs.push_back(fields); });
        std::fclose(file);
        return result;
    }

    // The journal made of `lines`, each ended by `end`.
    void rewrite(const std::vector<std::string>& with, const std::string& end = "\n") {
        std::string text;
        for (const std::string& line : with) {
            text += line + end;
        }
        writeText(path, text);
    }

    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    std::vector<std::string> lines;
    // The fields of each run the last check() read, in file order and with their quoting undone.
    std::vector<std::vector<std::string>> runs;
};

TEST_F(JournalCheck, AJournalAsTheProgramsWroteItHolds) {
    const ChainCheck holds = check();
    EXPECT_EQ(holds.verdict, ChainVerdict::Holds) << holds.brokenLine << ": " << holds.why;
    EXPECT_EQ(holds.runs, 5u);
    ASSERT_EQ(runs.size(), 5u);
    // runs[2] is run 3, the one with both a ';' and a double quote: both come back as they were
    // given to the entry.
    EXPECT_EQ(runs[2][kColumnFile], "C:\\KL720\\a;b3.h86");
    EXPECT_EQ(runs[2][kColumnResult], "Fin d\"effacement bloc 11: Réponse non recue ou incorrecte");
    EXPECT_EQ(runs[4][kColumnInstrument], "KL-2295");

    rewrite({lines[0]});
    EXPECT_EQ(check().verdict, ChainVerdict::Holds) << "the header alone";
}

// Each change, the file's line where the chain first breaks, and what the check makes of it.
TEST_F(JournalCheck, NamesTheFirstLineWhereAChangeBreaksTheChain) {
    // Works on a line whose result is "ok". Run 3 has none, so find would return npos and replace
    // would throw.
    const auto edit = [](std::string line) { return line.replace(line.find(";ok;"), 4, ";OK;"); };
    std::vector<std::string> inserted = lines;
    inserted.insert(inserted.begin() + 3, lines[5]);  // a copy of a later, well-chained line
    std::vector<std::string> blank = lines;
    blank.insert(blank.begin() + 2, "");
    std::string requoted = lines[2];
    // The field's value stays the same and only its written form changes, so comparing the parsed
    // fields would not show it.
    requoted.replace(requoted.find(";kl720;"), 7, ";\"kl720\";");
    std::string split = lines[4];
    // Same length, but the new ';' is outside quotes and turns 15 fields into 16.
    split.replace(split.find("ATELIER-3"), 9, "ATELIER;3");

    const struct {
        const char* change;
        std::vector<std::string> file;
        std::size_t line;
        const char* why;
    } cases[] = {
        {"a field edited",
         {lines[0], lines[1], lines[2], lines[3], edit(lines[4]), lines[5]},
         5,
         "ligne modifiée, ou ligne supprimée juste avant elle"},
        {"a line removed",
         {lines[0], lines[1], lines[2], lines[4], lines[5]},
         4,
         "ligne modifiée, ou ligne supprimée juste avant elle"},
        {"the first line removed",
         {lines[0], lines[2], lines[3], lines[4], lines[5]},
         2,
         "ligne modifiée, ou ligne supprimée juste avant elle"},
        {"a line inserted", inserted, 4, "ligne insérée (la ligne 5 suit de celle d'avant)"},
        {"a blank line inserted", blank, 3, "ligne insérée (la ligne 4 suit de celle d'avant)"},
        {"the last line edited",
         {lines[0], lines[1], lines[2], lines[3], lines[4], edit(lines[5])},
         6,
         "dernière ligne modifiée ou insérée, ou ligne supprimée juste avant elle"},
        {"a field quoted otherwise",
         {lines[0], lines[1], requoted, lines[3], lines[4], lines[5]},
         3,
         "ligne modifiée, ou fichier réenregistré par un autre programme (un champ n'est pas "
         "écrit comme les programmes du KL720 l'écrivent)"},
        {"a field split in two",
         {lines[0], lines[1], lines[2], lines[3], split, lines[5]},
         5,
         "ligne modifiée (16 champs au lieu de 15)"},
        {"the byte-order mark gone",
         {lines[0].substr(3), lines[1], lines[2], lines[3], lines[4], lines[5]},
         1,
         "le fichier a été réenregistré par un autre programme (la marque d'ordre des octets du "
         "début a disparu)"},
    };
    for (const auto& c : cases) {
        rewrite(c.file);
        const ChainCheck broken = check();
        EXPECT_EQ(broken.verdict, ChainVerdict::Breaks) << c.change;
        EXPECT_EQ(broken.brokenLine, c.line) << c.change;
        EXPECT_EQ(broken.why, c.why) << c.change;
        // Counting goes on past the break to the end of the file, and a blank line counts as a
        // run: 7 lines with the blank one give 6.
        EXPECT_EQ(broken.runs, c.file.size() - 1) << c.change;
    }
}

TEST_F(JournalCheck, NamesTheHeaderOfAFileWrittenAgainWithCrLfLineEnds) {
    rewrite(lines, "\r\n");
    const ChainCheck broken = check();
    EXPECT_EQ(broken.verdict, ChainVerdict::Breaks);
    EXPECT_EQ(broken.brokenLine, 1u);
    EXPECT_EQ(broken.why,
              "le fichier a été réenregistré par un autre programme (lignes finies par CR LF)");
    ASSERT_EQ(runs.size(), 5u) << "its runs are still read, their fields whole";
    // The chain value is the last 64 characters of a line, so a carriage return left on the field
    // would show here.
    EXPECT_EQ(runs[4][kColumnChain], lines[5].substr(lines[5].size() - 64));
}

TEST_F(JournalCheck, NamesALastLineLeftWithoutItsLineEnd) {
    writeText(path, readText(path).substr(0, readText(path).size() - 1));
    const ChainCheck broken = check();
    EXPECT_EQ(broken.brokenLine, 6u);
    EXPECT_EQ(broken.why, "ligne sans fin de ligne: coupée ou modifiée");
}

TEST_F(JournalCheck, TellsAFileThatIsNoJournalOfThisVersion) {
    // The last case opens a quote that is never closed and runs to twice the longest record, so
    // the first line has to be judged without its end being found. The mark is a literal of its
    // own because a hex escape would otherwise swallow the "deb" of "debut".
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "fichier vide"},
        {"\xEF\xBB\xBF"
         "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat\n"
         "2026-12-16T14:03:07+01:00;5321;flashloader;flash;COM1;115200;a.h86;;0 3-8;ok\n",
         "journal d'une version précédente, sans colonne chaine: rien à vérifier"},
        {"nom;prénom\nDupont;Jean\n",
         "sa première ligne n'est pas l'en-tête d'un journal du KL720"},
        {"\"" + std::string(2 * kLongestJournalRecord, 'x'),
         "sa première ligne n'est pas l'en-tête d'un journal du KL720"},
    };
    for (const auto& c : cases) {
        writeText(path, c.text);
        const ChainCheck none = check();
        EXPECT_EQ(none.verdict, ChainVerdict::NotAJournal) << c.why;
        EXPECT_EQ(none.why, c.why);
    }
}

}  // namespace
}  // namespace kl720::test
