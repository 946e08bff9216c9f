/*
 * Checks the two reports made from files alone: checkApplicationFile for one application and
 * checkWorkingFolder for the files a run would need. Each helper runs a check into string streams
 * and returns the status with the text, which the tests compare line by line, in order. The
 * application tests go from a small handwritten file to the simulator's sample and then to a
 * damaged record. The folder tests cover an empty folder, a complete one and one where each file
 * is unusable for a different reason. Expected digests are worked out from the files on disk, so
 * the samples can change without edits here.
 */
#include "console/offline/application_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/temp_folder.h"
#include "flashloader/download_types.h"
#include "flashloader/sector_map.h"
#include "simulator/memory/sample_files.h"
#include "system/sha256.h"
#include "tests/backuptool/image_bytes.h"

// `kl720 check`: what a flash would make of an application file, and which files of the working
// folder a run could use. Nothing is opened but files.

namespace kl720 {
namespace {

using test::linesOf;

// Sectors 1, 2, 9 and 11 stay out of this selection; the warnings expected below depend on that.
SectorSelection clientSelection() {
    SectorSelection selection;
    applyTypePick(selection, kClientDownload);  // sectors 0 and 3 to 8
    return selection;
}

// Hashes the file as it lies on disk, line ends included, and not the text it was written from.
std::string digestOf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::readBytes(path);
    Sha256 hash;
    hash.add(bytes.data(), bytes.size());
    return hash.hexDigest();
}

struct CheckOutput {
    int status;
    std::string out;
    std::string err;
};

// Keeps the two streams apart, because a report goes to out and a refusal to err. The strict flag
// turns warnings into status 1 and leaves the text as it is.
CheckOutput checkFile(const std::string& path, const SectorSelection& selection, bool strict) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = checkApplicationFile(path, selection, strict, out, err);
    return {status, out.str(), err.str()};
}

// Twelve records: page records 02 and 04, data in sectors 0, 1, 4 and 9 and past the flash, a
// start address (03) and the end of file. The record at 3FF8h runs on into sector 1 but goes, as
// a flash sends it, by the sector of its load address.
constexpr const char* kSmallApplication =
    ":020000020000FC\r\n"
    ":10000000000102030405060708090A0B0C0D0E0F78\r\n"  // 16 bytes at 00000h, sector 0
    ":103FF800202122232425262728292A2B2C2D2E2F41\r\n"  // 16 bytes at 03FF8h, sector 0
    ":04400000DEADBEEF84\r\n"                          // 4 bytes at 04000h, sector 1
    ":020000021000EC\r\n"                              // page 1
    ":03002000010203D7\r\n"                            // 3 bytes at 10020h, sector 4
    ":020000040006F4\r\n"                              // page 6
    ":08100000111213141516171844\r\n"                  // 8 bytes at 61000h, sector 9
    ":020000040010EA\r\n"                              // page 10h, past the flash
    ":02000000AA55FF\r\n"                              // 2 bytes at 100000h
    ":0400000300001000E9\r\n"
    ":00000001FF\r\n";

// The total of 49 is 16 + 16 + 4 + 3 + 8 + 2; the four bytes of the start address record are not
// data. A type 02 record gives its value times 16 (1000h makes 10000h) and a type 04 record the
// upper 16 bits (0006h makes 60000h). The last data byte is thus at 100001h. Sector 0 gets 32
// bytes because the record at 3FF8h counts there whole, although its last 8 bytes lie from 4000h
// on.
TEST(ApplicationCheck, SmallFileGivesItsTotalsSectorsAndWarningsExactly) {
    test::TempFolder folder;
    const std::string path = folder.file("petit.h86");
    test::writeText(path, kSmallApplication);

    const CheckOutput result = checkFile(path, clientSelection(), false);

    // Three warnings and still status 0, since the check isn't strict.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> expected = {
        "SHA-256: " + digestOf(path),
        "enregistrements: 12, octets de données: 49, adresses 0x00000 à 0x100001",
        "0x00000-0x003FFF  32 octets  écrit",
        "0x04000-0x05FFF  4 octets  non écrit",
        "0x10000-0x1FFFF  3 octets  écrit",
        "0x60000-0x6FFFF  8 octets  non écrit",
        "au-delà de 0xFFFFF  2 octets  non écrit",
        "attention: le secteur 0x04000-0x05FFF contient 4 octets que la sélection n'écrit pas",
        "attention: le secteur 0x60000-0x6FFFF contient 8 octets que la sélection n'écrit pas",
        "attention: 2 octets au-delà de 0xFFFFF, hors de la mémoire flash, ne sont jamais écrits",
    };
    EXPECT_EQ(linesOf(result.out), expected);
}

TEST(ApplicationCheck, FileWhollyInsideTheSelectionWarnsOfNothingEvenWhenStrict) {
    test::TempFolder folder;
    const std::string path = folder.file("base.h86");
    test::writeText(path,
                    ":020000020000FC\r\n"
                    ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                    ":00000001FF\r\n");

    // Strict on purpose: status 1 would betray a warning even if its text were missing.
    const CheckOutput result = checkFile(path, clientSelection(), true);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = linesOf(result.out);
    // Digest, totals and one sector line: sectors without data get no line, and a warning would
    // make a fourth.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[1], "enregistrements: 3, octets de données: 16, adresses 0x00000 à 0x0000F");
    EXPECT_EQ(lines[2], "0x00000-0x003FFF  16 octets  écrit");
}

// KL760.h86 holds data in sectors 0 to 6, 9 and 11; "Client - SAV" writes 0 and 3 to 8.
TEST(ApplicationCheck, SimulatorApplicationWarnsOfTheSectorsClientSavLeavesOut) {
    test::TempFolder folder;
    sim::writeSampleFiles(folder.path());
    const std::string path = folder.file("KL760.h86");
    const auto content = sim::sampleApplicationContent();
    // Counts the bytes of each sector from the sample content itself, so that the expected
    // warnings don't rest on the code under test. The braces set the counts to zero.
    std::array<std::uint64_t, kSectorCount> bytesIn{};
    for (const auto& [address, byte] : content) {
        int sector = 0;
        // Stops at the first sector whose end lies above the address. The end is exclusive: 3FFFh
        // stays in sector 0 and 4000h moves on to sector 1. Each address must lie below the end of
        // the last sector, as nothing else stops the loop.
        while (kSectors[static_cast<std::size_t>(sector)].end <= address) {
            ++sector;
        }
        ++bytesIn[static_cast<std::size_t>(sector)];
    }

    const CheckOutput lenient = checkFile(path, clientSelection(), false);
    const CheckOutput strict = checkFile(path, clientSelection(), true);

    EXPECT_EQ(lenient.status, 0);
    EXPECT_EQ(strict.status, 1);
    // Same text in both modes; the status alone tells them apart.
    EXPECT_EQ(strict.out, lenient.out);
    EXPECT_EQ(lenient.err, "");
    const std::vector<std::string> lines = linesOf(lenient.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SHA-256: " + digestOf(path));
    // The comma after the number is part of the search, so a longer number that merely begins with
    // the same digits doesn't match.
    EXPECT_NE(lines[1].find(", octets de données: " + std::to_string(content.size()) + ","),
              std::string::npos)
        << lines[1];
    std::vector<std::string> warnings;
    for (const std::string& line : lines) {
        if (line.starts_with("attention: ")) {
            warnings.push_back(line);
        }
    }
    // The caption and the sector number are given separately and must name the same sector: the
    // number just picks the count, the caption is what the line shows.
    const auto warning = [&bytesIn](std::string_view caption, int sector) {
        return "attention: le secteur " + std::string(caption) + " contient " +
               std::to_string(bytesIn[static_cast<std::size_t>(sector)]) +
               " octets que la sélection n'écrit pas";
    };
    // In rising address order, the order in which the report lists them. Comparing the whole
    // vector also shows that no other sector draws a warning.
    const std::vector<std::string> expected = {
        warning("0x04000-0x05FFF", 1), warning("0x06000-0x07FFF", 2), warning("0x60000-0x6FFFF", 9),
        warning("0x80000-0x8FFFF", 11)};
    EXPECT_EQ(warnings, expected);
}

TEST(ApplicationCheck, DamagedFileGetsTheFlashsOwnLineAndNothingElse) {
    test::TempFolder folder;
    const std::string path = folder.file("abime.h86");
    std::string text = kSmallApplication;
    const std::string goodRecord = ":03002000010203D7";
    // The record's bytes add up to 29h (03 + 20 + 01 + 02 + 03), so D7h is the right checksum and
    // D8h is one too many. If the sample loses this record, find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find(goodRecord), goodRecord.size(), ":03002000010203D8");
    test::writeText(path, text);

    for (const bool strict : {false, true}) {
        const CheckOutput result = checkFile(path, clientSelection(), strict);
        EXPECT_EQ(result.status, 1) << strict;
        // The good records before the damaged one must leave no trace either: a file is read to
        // its end before anything is reported.
        EXPECT_EQ(result.out, "") << strict;
        EXPECT_EQ(result.err, "application " + path + ": Checksum d'enregistrement incorrecte\n")
            << strict;
    }
}

struct FolderOutput {
    int status;
    std::vector<std::string> lines;
};

// A folder check has a single stream: refusals and missing files stand among the other lines, and
// the status tells whether all four entries are usable.
FolderOutput checkFolder(const std::string& folder) {
    std::ostringstream out;
    const int status = checkWorkingFolder(folder, out);
    return {status, linesOf(out.str())};
}

// The monitors have fixed names and are reported absent themselves. The application and the image
// are named by a text file each, so there it is that text file which is reported absent.
TEST(WorkingFolderCheck, EmptyFolderNamesEveryFileMissingAndCreatesNone) {
    test::TempFolder folder;

    const FolderOutput result = checkFolder(folder.path());

    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> expected = {
        "moniteur de flash: " + folder.file("bootstra.h86") + "  absent",
        "moniteur de sauvegarde: " + folder.file("Sauv_720.h86") + "  absent",
        "application: aucun fichier retenu (" + folder.file("Nameh86.txt") + " absent)",
        "image: aucun fichier retenu (" + folder.file("Namesave.txt") + " absent)",
    };
    EXPECT_EQ(result.lines, expected);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(WorkingFolderCheck, CompleteFolderGivesTheDigestOfEachFile) {
    test::TempFolder folder;
    sim::writeSampleFiles(folder.path());
    test::writeBytes(folder.file("KL720.sav"), test::imageOf(test::patternedData()));
    test::writeText(folder.file("Nameh86.txt"), "KL760.h86");  // taken in the working folder
    // A full path here and a bare name above: both forms must lead to a file of this folder.
    test::writeText(folder.file("Namesave.txt"), folder.file("KL720.sav"));

    const FolderOutput result = checkFolder(folder.path());

    EXPECT_EQ(result.status, 0);
    // Builds the path from the folder, so the application's line must show its full path although
    // its text file holds just the name.
    const auto usable = [&folder](const std::string& role, const std::string& name) {
        const std::string path = folder.file(name);
        return role + ": " + path + "  SHA-256: " + digestOf(path);
    };
    const std::vector<std::string> expected = {
        usable("moniteur de flash", "bootstra.h86"),
        usable("moniteur de sauvegarde", "Sauv_720.h86"),
        usable("application", "KL760.h86"),
        usable("image", "KL720.sav"),
    };
    EXPECT_EQ(result.lines, expected);
}

// Four entries, four different reasons: a folder in place of a file, a bad record, an empty name
// file and a bad image checksum. Each entry gets its line, so one refusal doesn't end the check.
TEST(WorkingFolderCheck, EachUnusableFileGetsTheRunsOwnReason) {
    test::TempFolder folder;
    sim::writeSampleFiles(folder.path());
    std::filesystem::remove(folder.file("bootstra.h86"));
    // The sample file is removed first because a folder can't be created under a name that a file
    // already holds.
    std::filesystem::create_directory(folder.file("bootstra.h86"));
    // The bytes of the first record call for checksum D7h; 00h makes it fail.
    test::writeText(folder.file("Sauv_720.h86"), ":0300200001020300\r\n:00000001FF\r\n");
    // An empty name file is reported as "vide", unlike a missing one, which is "absent".
    test::writeText(folder.file("Nameh86.txt"), "");
    std::vector<std::uint8_t> image = test::imageOf(test::patternedData());
    image[16] ^= 1;  // the first group's checksum
    test::writeBytes(folder.file("KL720.sav"), image);
    test::writeText(folder.file("Namesave.txt"), "KL720.sav");

    const FolderOutput result = checkFolder(folder.path());

    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> expected = {
        "moniteur de flash: " + folder.file("bootstra.h86") + "  refusé: moniteur " +
            folder.file("bootstra.h86") + ": est un dossier",
        "moniteur de sauvegarde: " + folder.file("Sauv_720.h86") + "  refusé: moniteur " +
            folder.file("Sauv_720.h86") + ": Checksum d'enregistrement incorrecte",
        "application: aucun fichier retenu (" + folder.file("Nameh86.txt") + " vide)",
        "image: " + folder.file("KL720.sav") +
            "  refusé: Défaut de données du fichier de sauvegarde: Fichier de sauvegarde "
            "incomplet ou altéré (" +
            folder.file("KL720.sav") + ")",
    };
    EXPECT_EQ(result.lines, expected);
}

}  // namespace
}  // namespace kl720
