#include <gtest/gtest.h>

#include "backuptool/image_file_writer.h"
#include "tests/console/console_flash_table.h"

// kl720.exe under Wine against the simulator on COM1 at 115200 bit/s: the console's flash run of
// each download type, with the flash image compared byte for byte, and a backup restored into an
// instrument that holds other data. The simulator's pause guard is on: a pause of the Windows
// program cut short in real time fails the run, as every other deviation from the protocol does.

namespace kl720::test {
namespace {

using Kl720ExeBench = ConsoleBench;

class Kl720ExeFlash : public Kl720ExeBench, public testing::WithParamInterface<FlashTypeCase> {};

TEST_P(Kl720ExeFlash, ProgramsExactlyTheSectorsOfTheDownloadType) {
    expectFlashOfType(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Types, Kl720ExeFlash, testing::ValuesIn(consoleFlashCases()),
                         [](const testing::TestParamInfo<FlashTypeCase>& info) {
                             return info.param.name;
                         });

TEST_F(Kl720ExeBench, BackupThenRestoreIntoAChangedInstrumentBringsTheDataBack) {
    startInstrument();
    const ConsoleResult backup = run({"backup", "KL720.sav"});
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(backup.err, "");
    EXPECT_EQ(lastLine(backup.out).rfind("kl720 backup: réussi en ", 0), 0u) << backup.out;
    const Bytes saved = readBytes(image);
    EXPECT_TRUE(saved == imageOf(sim::sampleDataBytes()));
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());
    instrument->stop();
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});

    writeBytes(dataFile, otherData(5));
    startInstrument();
    const ConsoleResult restore = run({"restore", "KL720.sav"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(lastLine(restore.out).rfind("kl720 restore: réussi en ", 0), 0u) << restore.out;
    instrument->stop();
    EXPECT_TRUE(readBytes(dataFile) == sim::sampleDataBytes());
    EXPECT_TRUE(readBytes(image) == saved);
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

TEST_F(Kl720ExeBench, ABackupReplacesAnEarlierImageInOneStep) {
    writeBytes(image, imageOf(otherData(1)));
    startInstrument();
    const ConsoleResult result = run({"backup", "--force", "KL720.sav"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(readBytes(image) == imageOf(sim::sampleDataBytes()))
        << "the new image takes the place of the one already there";
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());
}

// The help speaks of Windows' own ports, not of Linux devices.
TEST_F(Kl720ExeBench, HelpNamesTheWindowsPorts) {
    const ConsoleResult help = run({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("COMn: le port série COMn de Windows (\\\\.\\COMn à partir de COM10)."),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find("/dev/tty"), std::string::npos) << help.out;
}

// The keeper's commands: verify against the simulator, check and compare offline.
TEST_F(Kl720ExeBench, VerifyCheckAndCompareAnswerAsOnLinux) {
    writeBytes(image, imageOf(sim::sampleDataBytes()));
    startInstrument();
    const ConsoleResult verify = run({"verify", "KL720.sav"});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("\ndonnées du KL720 identiques à l'image\n"), std::string::npos)
        << verify.out;
    instrument->stop();
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());

    const ConsoleResult check = run({"check", "--type", "client-sav", "--strict", "KL760.h86"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("attention: le secteur 0x04000-0x05FFF"), std::string::npos)
        << check.out;

    Bytes data = sim::sampleDataBytes();
    data[0x0123] ^= 0x40;
    writeBytes(folder.file("off.sav"), imageOf(data));
    const ConsoleResult compare = run({"compare", "KL720.sav", "off.sav"});
    EXPECT_EQ(compare.status, 1) << compare.out << compare.err;
    EXPECT_NE(compare.out.find("0x0120-0x012F: 1 octet différent\n"), std::string::npos)
        << compare.out;
}

}  // namespace
}  // namespace kl720::test
