/*
 * Runs the two commands as child processes against the simulated instrument, then compares the
 * image and the instrument's data file byte for byte with what they should hold. The round trip
 * saves the sample data, puts other data in the instrument and restores the image, so only a real
 * transfer can bring the sample back. The other tests cover replacing an image with --force and
 * the output left by --quiet.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backuptool/image_file_writer.h"
#include "tests/console/console_bench.h"

// `kl720 backup` and `kl720 restore` end to end against the simulator.

namespace kl720::test {
namespace {

class ConsoleTransfer : public ConsoleBench {};

TEST_F(ConsoleTransfer, BackupThenRestoreBringsTheDataBack) {
    startInstrument();
    const ConsoleResult backup = run({"backup", "KL720.sav"});
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(backup.err, "");
    EXPECT_NE(backup.out.find("\n Sauvegarde en cours \n"), std::string::npos) << backup.out;
    EXPECT_NE(backup.out.find("\nSauvegarde: 100 % (8704/8704 octets, "), std::string::npos);
    EXPECT_NE(backup.out.find("\n Sauvegarde terminée \n"), std::string::npos);
    // rfind with position 0 tests for a prefix: the line must begin with this text.
    EXPECT_EQ(lastLine(backup.out).rfind("kl720 backup: réussi en ", 0), 0u) << backup.out;
    const Bytes saved = readBytes(image);
    EXPECT_TRUE(saved == imageOf(sim::sampleDataBytes()));
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());

    // The same image into an instrument that holds other data.
    instrument->stop();
    // The data is swapped while the instrument is stopped; the restart then runs on the new
    // content.
    writeBytes(dataFile, otherData(5));
    startInstrument();
    const ConsoleResult restore = run({"restore", "KL720.sav"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_NE(restore.out.find("\n Restitution en cours \n"), std::string::npos) << restore.out;
    EXPECT_NE(restore.out.find("\nRestitution: 100 % (8704/8704 octets, "), std::string::npos);
    EXPECT_NE(restore.out.find("\n Restitution terminée \n"), std::string::npos);
    EXPECT_EQ(lastLine(restore.out).rfind("kl720 restore: réussi en ", 0), 0u);
    // Stopped first, so the data file is compared once the instrument no longer runs.
    instrument->stop();
    EXPECT_TRUE(readBytes(dataFile) == sim::sampleDataBytes());
    // A restore must leave the image it reads unchanged.
    EXPECT_TRUE(readBytes(image) == saved);
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

TEST_F(ConsoleTransfer, ForceReplacesAnEarlierImageWithoutATerminalAndSaysSo) {
    writeBytes(image, imageOf(otherData(1)));
    startInstrument();
    const ConsoleResult result = run({"backup", "--force", "KL720.sav"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("\nFichier de sauvegarde déjà existant!: Voulez-vous le remplacer? "
                              "oui (--force)\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(readBytes(image) == imageOf(sim::sampleDataBytes()));
}

TEST_F(ConsoleTransfer, QuietLeavesTheLastLineAlone) {
    startInstrument();
    const ConsoleResult result = run({"backup", "--quiet", "KL720.sav"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("kl720 backup: réussi en ", 0), 0u) << result.out;
    // Together with the prefix above, this shows that the output is that one line and nothing
    // else.
    EXPECT_EQ(result.out, lastLine(result.out) + "\n");
}

}  // namespace
}  // namespace kl720::test
