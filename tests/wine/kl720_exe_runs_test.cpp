#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "backuptool/image_file_writer.h"
#include "flashloader/sector_map.h"
#include "tests/console/console_bench.h"

// kl720.exe under Wine against the simulator on COM1 at 115200 bit/s: a flash run of each
// download type, with the flash image compared byte for byte, and a backup restored into an
// instrument that holds other data. The simulator's pause guard is on: a pause of the Windows
// program cut short in real time fails the run, as every other deviation from the protocol does.

namespace kl720::test {
namespace {

using Content = std::map<std::uint32_t, std::uint8_t>;

using Kl720ExeBench = ConsoleBench;

// Data in sectors 0, 1, 2, 3, 6, 9, 11 and 18 over five pages, so that every download type
// leaves some of it out and keeps some in.
Content shortApplication() {
    Content content;
    for (const std::uint32_t start :
         {0x00100u, 0x04000u, 0x06010u, 0x08000u, 0x30000u, 0x60000u, 0x80010u, 0xF0000u}) {
        for (std::uint32_t i = 0; i < 40; ++i) {
            content[start + i] = static_cast<std::uint8_t>((start >> 12) + i * 5);
        }
    }
    return content;
}

Bytes expectedFlash(const std::set<int>& erased, const Content& content) {
    Bytes flash(kFlashBytes);
    for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
        flash[address] = erased.count(*sectorOf(address)) ? 0xFF : untouchedByte(address);
    }
    for (const auto& [address, byte] : content) {
        if (erased.count(*sectorOf(address))) {
            flash[address] = byte;
        }
    }
    return flash;
}

struct TypeCase {
    const char* name;
    std::vector<std::string> options;
    std::set<int> sectors;  // erased and written
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class Kl720ExeFlash : public Kl720ExeBench, public testing::WithParamInterface<TypeCase> {};

TEST_P(Kl720ExeFlash, ProgramsExactlyTheSectorsOfTheDownloadType) {
    const TypeCase& c = GetParam();
    const Content content = shortApplication();
    sim::writeHexFile(folder.file("short.h86"), content);
    startInstrument();
    std::vector<std::string> arguments{"flash"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("short.h86");

    const ConsoleResult result = run(arguments);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(lastLine(result.out).rfind("kl720 flash: réussi en ", 0), 0u) << result.out;
    for (int n = 0; n < kSectorCount; ++n) {
        const std::string erased = "\nSecteur " + std::to_string(n) + ": effacé \n";
        EXPECT_EQ(result.out.find(erased) != std::string::npos, c.sectors.count(n) == 1) << n;
    }
    ASSERT_TRUE(instrument->waitForPhase(sim::Instrument::Phase::Finished, 2000));
    instrument->stop();
    EXPECT_TRUE(readBytes(flashImage) == expectedFlash(c.sectors, content));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Types, Kl720ExeFlash,
    testing::Values(TypeCase{"ClientSav", {"--type", "client-sav"}, {0, 3, 4, 5, 6, 7, 8}},
                    TypeCase{"SpecialDescriptorsAndSector11",
                             {"--type", "special", "--erase-descriptors", "--sector", "11"},
                             {0, 1, 3, 4, 5, 6, 7, 8, 11}},
                    TypeCase{"Fabrication",
                             {"--type", "fabrication"},
                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}),
    [](const testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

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
