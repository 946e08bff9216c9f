#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "journal/instrument_state.h"
#include "system/sha256.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"

// The journal as the instruments' logbook, through kl720: the identity given for each port, what
// each run left in the instrument and the line that says so when it must not leave the bench, and
// kl720 journal's reading of the chain and of each instrument's history.

namespace kl720::test {
namespace {

class ConsoleLogbook : public ConsoleBench {
  protected:
    ConsoleLogbook() {
        config.autoPowerCycle = true;
        writeBytes(image, imageOf(patternedData(7)));
    }

    const std::string journal = folder.file("Journal_KL720.csv");
};

TEST_F(ConsoleLogbook, EachLineSaysWhoWhereWhichInstrumentAndWhatItHolds) {
    startInstrument();
    ASSERT_EQ(run({"verify", "--instrument", "KL-2291", "KL720.sav"}).status, 1);
    ASSERT_EQ(run({"restore", "--instrument", "KL-2291", "KL720.sav"}).status, 0);
    ASSERT_EQ(run({"backup", "--force", "KL720.sav"}).status, 0);
    const ConsoleResult flashed = run({"flash", "--instrument", "KL-2291", "KL760.h86"});
    ASSERT_EQ(flashed.status, 0) << flashed.err;
    EXPECT_EQ(flashed.err, "");

    const auto rows = journalRows(journal);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 15u);
        EXPECT_FALSE(row[kJournalAccount].empty());
        EXPECT_EQ(row[kJournalChain].size(), 64u);
    }
    EXPECT_EQ(rows[0][kJournalInstrument], "KL-2291");
    EXPECT_EQ(rows[0][kJournalState], "inchangé") << "a verify only reads";
    EXPECT_EQ(rows[1][kJournalState], "à jour");
    EXPECT_EQ(rows[2][kJournalInstrument], "") << "no --instrument";
    EXPECT_EQ(rows[2][kJournalState], "inchangé");
    EXPECT_EQ(rows[3][kJournalState], "à jour");
}

// A flash that stops at sector 11's erase leaves sectors 0 and 3 to 10 erased ("Client - SAV")
// and nothing written: the line says so, and one line on standard error says what to do.
TEST_F(ConsoleLogbook, AFlashThatFailsAtAnEraseSaysWhichSectorsAreErased) {
    config.faults = {{sim::Step::EraseAnswer, 11, sim::FaultKind::WrongByte, 0x20}};
    writeText(folder.file("type_logiciel.txt"), "1");  // "Spécial": 0 and 3 to 8, then 11
    startInstrument();
    const ConsoleResult result =
        run({"flash", "--instrument", "KL-2293", "--sector", "11", "KL760.h86"});

    EXPECT_EQ(result.status, 1);
    const std::string state =
        "programme incomplet: secteurs effacés 0 3-8, effacement du secteur 11 sans réponse "
        "valable, rien écrit";
    EXPECT_EQ(journalRows(journal).at(0).at(kJournalState), state);
    EXPECT_EQ(result.err,
              "Défaut de communication: Fin d\"effacement bloc 11: Réponse non recue ou "
              "incorrecte\n"
              "kl720: le KL720 KL-2293 n'a plus de programme entier (secteurs effacés 0 3-8, "
              "effacement du secteur 11 sans réponse valable, rien écrit): refaire la flash "
              "jusqu'à sa réussite avant qu'il quitte le banc\n");
}

TEST_F(ConsoleLogbook, ARestoreThatFailsAtAGroupSaysHowManyGroupsWereWritten) {
    config.faults = {{sim::Step::RestoreGroupReply, 40, sim::FaultKind::Silent}};
    startInstrument();
    const ConsoleResult result = run({"restore", "KL720.sav"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(journalRows(journal).at(0).at(kJournalState),
              "données mêlées: 40 groupes sur 512 écrits, le groupe 40 peut-être en partie");
    EXPECT_EQ(result.err,
              "Défaut de communication: Checksum incorrecte\n"
              "kl720: les données du KL720 sont en partie celles de l'image, en partie les "
              "anciennes (40 groupes sur 512 écrits, le groupe 40 peut-être en partie): refaire "
              "la restitution jusqu'à sa réussite avant qu'il quitte le banc\n");
}

// kl720 journal on a journal the runs made, then on the same journal changed by hand.
TEST_F(ConsoleLogbook, JournalChecksTheChainAndListsTheInstrumentsToTakeUpAgain) {
    config.faults = {{sim::Step::RestoreGroupReply, 40, sim::FaultKind::Silent}};
    startInstrument();
    ASSERT_EQ(run({"restore", "--instrument", "KL-2295", "KL720.sav"}).status, 1);
    // The instrument is left waiting for the rest of group 40: it is started again, as its keeper
    // would power it off and on.
    instrument->stop();
    config.faults.clear();
    startInstrument();
    const ConsoleResult flash = run({"flash", "--instrument", "KL-2291", "KL760.h86"});
    ASSERT_EQ(flash.status, 0) << flash.out << flash.err;
    const ConsoleResult backup = run({"backup", "--force", "--instrument", "KL-2295", "KL720.sav"});
    ASSERT_EQ(backup.status, 0) << backup.out << backup.err;

    const ConsoleResult holds = run({"journal"});
    EXPECT_EQ(holds.status, 0) << holds.err;
    EXPECT_EQ(holds.err, "");
    const std::vector<std::string> lines = linesOf(holds.out);
    ASSERT_EQ(lines.size(), 5u) << holds.out;
    EXPECT_EQ(lines[0], journal + ": la chaîne tient (3 lignes de courses)");
    const auto rows = journalRows(journal);
    EXPECT_EQ(lines[1], "KL-2291: dernière flash " + rows[1][kJournalStart] + ", application " +
                            *fileSha256(folder.file("KL760.h86")) + ", ok; dernier état: à jour (" +
                            rows[1][kJournalStart] + ")");
    EXPECT_EQ(lines[2],
              "KL-2295: aucune flash; dernier état: inchangé (" + rows[2][kJournalStart] + ")");
    EXPECT_EQ(lines[3], "à reprendre avant de quitter le banc:");
    EXPECT_EQ(lines[4],
              "  KL-2295: données mêlées: 40 groupes sur 512 écrits, le groupe 40 "
              "peut-être en partie (restitution du " +
                  rows[0][kJournalStart] + ")")
        << "a backup after the restore changed nothing of its data";

    std::string text = readText(journal);
    text.replace(text.find(";KL-2291;"), 9, ";KL-2292;");
    writeText(journal, text);
    const ConsoleResult edited = run({"journal", journal});
    EXPECT_EQ(edited.status, 1);
    EXPECT_EQ(linesOf(edited.out).at(0),
              journal +
                  ": la chaîne casse à la ligne 3: ligne modifiée, ou ligne supprimée juste avant "
                  "elle");
}

TEST_F(ConsoleLogbook, JournalOfAFileThatIsNoJournalEndsWithStatusTwo) {
    const ConsoleResult absent = run({"journal"});
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(absent.err, "kl720 journal: journal " + journal + ": Fichier introuvable.\n");

    writeText(journal,
              "\xEF\xBB\xBF"
              "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat\n");
    const ConsoleResult earlier = run({"journal"});
    EXPECT_EQ(earlier.status, 2);
    EXPECT_EQ(earlier.err, "kl720 journal: " + journal +
                               ": journal d'une version précédente, sans colonne chaine: rien à "
                               "vérifier\n");

    ASSERT_EQ(::mkfifo(folder.file("tube.csv").c_str(), 0600), 0);
    const ConsoleResult fifo = run({"journal", "tube.csv"});
    EXPECT_EQ(fifo.status, 2) << "refused without waiting for a writer";
    EXPECT_EQ(fifo.err, "kl720 journal: journal tube.csv: n'est pas un fichier ordinaire\n");
}

// A run in a folder whose journal has an earlier version's header: that journal is renamed aside,
// byte for byte as it was, and the run's line starts the new one.
TEST_F(ConsoleLogbook, ARunBesideAnEarlierJournalRenamesItAsideAndStartsANewOne) {
    const std::string earlier =
        "\xEF\xBB\xBF"
        "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat\n"
        "2025-03-02T09:12:44+01:00;5321;flashloader;flash;COM1;115200;KL760.h86;;0 3-8;ok\n";
    writeText(journal, earlier);
    startInstrument();
    ASSERT_EQ(run({"backup", "--force", "KL720.sav"}).status, 0);

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Journal_KL720-")) {
            aside.push_back(name);
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].size(), std::string("Journal_KL720-20261216-140307.csv").size());
    EXPECT_EQ(readText(folder.file(aside[0])), earlier);
    EXPECT_EQ(journalRows(journal).size(), 1u);
    EXPECT_EQ(run({"journal"}).status, 0);
}

}  // namespace
}  // namespace kl720::test
