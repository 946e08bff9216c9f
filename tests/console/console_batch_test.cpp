/*
 * Runs the console program with several --port options against four simulated instruments and
 * checks its exit status, its two output streams, the journal, and the flash or image files left
 * in the folder. Faults, protection and earlier files are set first, because startBench builds the
 * simulators from configs. A run then blocks until the program ends, except in the interruption
 * test, which drives the child process itself so that it can send a signal midway. Flash images
 * are compared only after the instruments are stopped. The parameterised cases at the end give
 * command lines that must be refused before any instrument hears a byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "backuptool/image_file_writer.h"
#include "system/settings_files.h"
#include "tests/console/console_batch_bench.h"
#include "tests/support/journal_lines.h"

// Several instruments at once: kl720 with one --port per simulated KL720, each instrument its own
// flash image and data, the program run as a script runs it (plain output on pipes).

namespace kl720::test {
namespace {

using ConsoleBatch = BatchBench;

TEST_F(ConsoleBatch, FlashesFourInstrumentsAtOnceByteForByte) {
    const ConsoleResult result = flashEveryInstrument();

    expectEveryInstrumentFlashed(result);
    // The table row of each port is checked by the helper above; this is the separate closing
    // line, which starts with the port and a colon.
    for (int n = 1; n <= kBench; ++n) {
        EXPECT_NE(result.out.find(portName(n) + ": kl720 flash: réussi en "), std::string::npos);
    }
    const auto rows = journalRows(folder.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 4u);
    // Four rows and four distinct ports together prove one row per instrument: two rows for COM1
    // would still make four rows, but leave only three names in the set.
    std::set<std::string> ports;
    for (const auto& row : rows) {
        EXPECT_EQ(row.at(kJournalResult), "ok");
        ports.insert(row.at(kJournalPort));
    }
    EXPECT_EQ(ports, (std::set<std::string>{"COM1", "COM2", "COM3", "COM4"}));
}

TEST_F(ConsoleBatch, BacksUpEachInstrumentToTheImageNamedAfterItsPort) {
    startBench();

    // One pattern serves all ports: for COM2 the image must be KL720_COM2.sav, the name that
    // imageFile(2) gives.
    const ConsoleResult result = run(withEveryPort({"backup", "KL720_{port}.sav"}));

    EXPECT_EQ(result.status, 0) << result.out << result.err;
    expectUnmixedLines(result.out, "backup");
    // The data of instrument n is seeded with n, which shifts every byte, so an image saved under
    // another port's name cannot match. The bench may keep running here, since only files written
    // by the finished program are read.
    for (int n = 1; n <= kBench; ++n) {
        EXPECT_TRUE(readBytes(imageFile(n)) == imageOf(otherData(static_cast<unsigned>(n))))
            << portName(n);
    }
}

// Each instrument named beside its port; the one silent at sector 11's erase fails alone, its
// line in the journal and on standard error saying that it has no whole program.
TEST_F(ConsoleBatch, AnInstrumentSilentAtAnEraseFailsAloneWithItsOwnText) {
    // The arrays have one entry more than there are instruments, so index 3 is COM3 and entry 0
    // stays idle. The fault has to be set before startBench copies or reads the configuration into
    // a simulator.
    configs[3].faults = {{sim::Step::EraseAnswer, 11, sim::FaultKind::Silent}};
    sim::writeHexFile(folder.file("short.h86"), benchApplication());
    startBench();
    // Each --instrument follows the --port it names, and the journal check below depends on that
    // pairing.
    const ConsoleResult result =
        run({"flash",        "--type",  "fabrication",  "--port",       "COM1",
             "--instrument", "KL-2291", "--port",       "COM2",         "--instrument",
             "KL-2292",      "--port",  "COM3",         "--instrument", "KL-2293",
             "--port",       "COM4",    "--instrument", "KL-2294",      "short.h86"});
    stopBench();

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const std::string failure =
        "Défaut de communication: Fin d\"effacement bloc 11: Réponse non recue ou incorrecte";
    // Sectors are erased in order before anything is written, so a silence at sector 11 leaves 0
    // to 10 erased and no byte programmed.
    const std::string state =
        "programme incomplet: secteurs effacés 0-10, effacement du secteur 11 sans réponse "
        "valable, rien écrit";
    EXPECT_EQ(result.err, "COM3: " + failure +
                              "\nCOM3: kl720: le KL720 KL-2293 n'a plus de programme entier "
                              "(secteurs effacés 0-10, effacement du secteur 11 sans réponse "
                              "valable, rien écrit): refaire la flash jusqu'à sa réussite avant "
                              "qu'il quitte le banc\n");
    std::map<std::string, std::string> states;
    for (const auto& row : journalRows(folder.file("Journal_KL720.csv"))) {
        // The digit after "COM" must be the last digit of the instrument's name: COM3 gives "3",
        // hence KL-2293. A name attached to the wrong port would fail here.
        EXPECT_EQ(row.at(kJournalInstrument), "KL-229" + row.at(kJournalPort).substr(3));
        states[row.at(kJournalPort)] = row.at(kJournalState);
    }
    // Comparing the whole map also demands that exactly these four ports appear, not just that
    // COM3 has the right state.
    EXPECT_EQ(states,
              (std::map<std::string, std::string>{
                  {"COM1", "à jour"}, {"COM2", "à jour"}, {"COM3", state}, {"COM4", "à jour"}}));
    EXPECT_TRUE(tableRow(result.out, 3).ends_with(" s  " + failure)) << result.out;
    // rfind with position 0 tests only the start of the line, because the duration that follows
    // changes from run to run.
    EXPECT_EQ(lastLine(result.out).rfind("kl720 flash: 3 instruments sur 4 réussis en ", 0), 0u);
    expectUnmixedLines(result.out, "flash");
    // COM3 is left out, as its flash was partly erased; the others must be complete in spite of
    // its failure.
    for (const int n : {1, 2, 4}) {
        EXPECT_TRUE(readBytes(flashOf(n)) == flashAfterFabrication(benchApplication()))
            << portName(n);
    }
}

TEST_F(ConsoleBatch, AProtectedInstrumentWithoutYesAloneEndsWithNo) {
    // Set before flashEveryInstrument, which builds and starts the simulators itself.
    configs[2].protectedSectors[5] = true;
    const ConsoleResult result = flashEveryInstrument();

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("COM2: "), std::string::npos);
    EXPECT_NE(result.err.find(" non: plusieurs instruments à la fois (--yes répond oui)"),
              std::string::npos)
        << result.err;
    for (int n = 1; n <= kBench; ++n) {
        // Comparing with declined checks both directions: COM2 must show the refusal and not
        // success, while the other three must show success and not the refusal.
        const bool declined = n == 2;
        EXPECT_EQ(tableRow(result.out, n).ends_with(" s  abandonné sur réponse non"), declined)
            << result.out;
        EXPECT_EQ(tableRow(result.out, n).ends_with(" s  réussi"), !declined) << result.out;
        // "Fabrication" begins by erasing, so an untouched image on COM2 proves that the refusal
        // came before the first erase.
        EXPECT_TRUE(readBytes(flashOf(n)) ==
                    (declined ? untouchedFlash() : flashAfterFabrication(benchApplication())))
            << portName(n);
    }
}

TEST_F(ConsoleBatch, InterruptedKeepsEveryEarlierImageAndLeavesNothingBehind) {
    // Seeds 21 to 24 differ from the instruments' own 1 to 4, so an earlier image replaced by a
    // new backup would be noticed.
    for (int n = 1; n <= kBench; ++n) {
        writeBytes(imageFile(n), imageOf(otherData(static_cast<unsigned>(20 + n))));
    }
    startBench();
    // At 9600 bit/s a backup takes ten seconds: the signal comes well inside it.
    ConsoleChild child(folder.path(),
                       withEveryPort({"backup", "--force", "--speed", "9600", "KL720_{port}.sav"}));
    child.type("");
    // Every port must have begun before the signal, or the test would not interrupt four
    // transfers. The order in which the ports begin does not matter, since the wait searches all
    // output received so far.
    for (int n = 1; n <= kBench; ++n) {
        ASSERT_TRUE(child.waitForOutput(portName(n) + ":  Sauvegarde en cours \n", 20000));
    }
    // The awaited line only announces the backup; this pause lets the transfers get going and is
    // still short beside their ten seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    child.signal(SIGINT);
    const ConsoleResult result = child.finish(5000);

    // 130 is 128 plus SIGINT's number, 2. A program killed outright by the signal would give the
    // same status, so the closing line checked next is what shows that it ended in its own way.
    EXPECT_EQ(result.status, 130) << result.out << result.err;
    EXPECT_EQ(
        lastLine(result.out).rfind("kl720 backup: interrompu, 0 instrument sur 4 réussi en ", 0),
        0u)
        << result.out;
    expectUnmixedLines(result.out, "backup");
    for (int n = 1; n <= kBench; ++n) {
        EXPECT_TRUE(readBytes(imageFile(n)) == imageOf(otherData(static_cast<unsigned>(20 + n))))
            << portName(n);
        // No unfinished file may remain beside the image either, besides the image itself being
        // unchanged.
        EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(imageFile(n)).empty()) << portName(n);
        EXPECT_TRUE(tableRow(result.out, n).ends_with(" s  interrompu")) << result.out;
    }
    const auto rows = journalRows(folder.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.at(kJournalResult), "interrompu");
    }
}

TEST_F(ConsoleBatch, AnImageRefusedEndsTheWholeBatchBeforeAnyByte) {
    // COM2 alone has no image to restore; the other three have valid ones and would be ready to
    // go.
    for (const int n : {1, 3, 4}) {
        writeBytes(imageFile(n), imageOf(otherData(static_cast<unsigned>(n))));
    }
    startBench();

    const ConsoleResult result = run(withEveryPort({"restore", "KL720_{port}.sav"}));

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.err.rfind("COM2: kl720 restore: ", 0), 0u) << result.err;
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    EXPECT_EQ(lastLine(result.out)
                  .rfind("kl720 restore: refusé, rien n'a été envoyé à aucun instrument (", 0),
              0u)
        << result.out;
    // COM1, COM3 and COM4 must also be in their starting phase: all images have to be checked
    // before the first instrument is addressed.
    for (int n = 1; n <= kBench; ++n) {
        EXPECT_EQ(bench[n]->phase(), sim::Instrument::Phase::RomLoader) << portName(n);
    }
    // Only the port that caused the refusal gets a row. The size is asserted first because rows[0]
    // is read next.
    const auto rows = journalRows(folder.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(kJournalPort), "COM2");
}

// One command line to refuse: name becomes the suffix of the test's name, and error is the whole
// of standard error without its final newline.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of UsageCase;
// failures then show the case's name.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for each case, so no case sees another's files or instruments.
class ConsoleBatchUsage : public ConsoleBatch, public testing::WithParamInterface<UsageCase> {};

TEST_P(ConsoleBatchUsage, IsRefusedBeforeAnyByteIsSent) {
    const UsageCase& c = GetParam();
    // Both input files exist and hold valid content, so a refusal can only come from the
    // arguments, not from a missing file.
    sim::writeHexFile(folder.file("short.h86"), benchApplication());
    writeBytes(folder.file("KL720.sav"), imageOf(otherData(3)));
    startBench();

    const ConsoleResult result = run(c.arguments);

    // Status 2 sets a usage error apart from the 1 of a batch that was accepted and then failed or
    // was refused.
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err, std::string(c.error) + "\n");
    EXPECT_EQ(result.out, "");
    for (int n = 1; n <= kBench; ++n) {
        // Still waiting for the zero byte that starts every run.
        EXPECT_EQ(bench[n]->phase(), sim::Instrument::Phase::RomLoader) << portName(n);
    }
    // Unlike the refused restore, which leaves one row, a usage error must not even create the
    // journal.
    EXPECT_FALSE(fileExists(folder.file("Journal_KL720.csv")));
}

// The port cases cover names equal but for their case, two paths to one device, and 17 ports, one
// more than the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleBatchUsage,
    testing::Values(
        UsageCase{"ImageWithoutItsPort",
                  {"backup", "--port", "COM1", "--port", "COM2", "KL720.sav"},
                  "kl720 backup: KL720.sav: avec plusieurs ports, le nom de l'image doit contenir "
                  "{port}"},
        UsageCase{"RestoreWithoutItsPort",
                  {"restore", "--port", "COM1", "--port", "COM2", "KL720.sav"},
                  "kl720 restore: KL720.sav: avec plusieurs ports, le nom de l'image doit "
                  "contenir {port}"},
        UsageCase{"APortWithoutAName",
                  {"backup", "--port", "COM1", "--port", "..", "KL720_{port}.sav"},
                  "kl720 backup: --port ..: aucun nom pour ses lignes et son image"},
        UsageCase{"APortGivenTwice",
                  {"flash", "--port", "COM1", "--port", "COM2", "--port", "com1", "short.h86"},
                  "kl720 flash: --port COM1 et --port com1: un seul et même port"},
        UsageCase{"TwoNamesForOneDevice",
                  {"flash", "--port", "COM2", "--port", "./COM2", "short.h86"},
                  "kl720 flash: --port COM2 et --port ./COM2: un seul et même port"},
        UsageCase{"SeventeenPorts",
                  {"flash", "--port", "COM1",  "--port",   "COM2",  "--port", "COM3",  "--port",
                   "COM4",  "--port", "COM5",  "--port",   "COM6",  "--port", "COM7",  "--port",
                   "COM8",  "--port", "COM9",  "--port",   "COM10", "--port", "COM11", "--port",
                   "COM12", "--port", "COM13", "--port",   "COM14", "--port", "COM15", "--port",
                   "COM16", "--port", "COM17", "short.h86"},
                  "kl720 flash: --port: 17 ports, 16 au plus"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720::test
