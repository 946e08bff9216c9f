/*
 * Checks the small settings files, one value in each: reading with or without a default,
 * converting to an integer, and saving by replacing the whole content. Failures travel as a
 * StandardError, whose French text standardErrorOf catches for comparison. The last test ties the
 * system's error codes to those texts, which the save tests rely on. Permissions are set with the
 * POSIX chmod.
 */
#include "system/settings_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "doubles/temp_folder.h"
#include "system/standard_error.h"
#include "tests/support/standard_error_of.h"

namespace kl720 {
namespace {

using test::readText;
using test::standardErrorOf;
using test::TempFolder;
using test::writeText;

TEST(Settings, ReadsTheValueUpToTheFirstLineEnd) {
    TempFolder folder;
    // The default "9" differs from the stored value, so falling back on it by mistake would show.
    // CR LF, LF and no line end at all give the same value, and what follows the first line is
    // ignored.
    for (const char* content : {"2\r\n", "2\n", "2", "2\r\nrest"}) {
        writeText(folder.file("v.txt"), content);
        EXPECT_EQ(loadSetting(folder.file("v.txt"), "9"), "2") << content;
    }
}

TEST(Settings, IntegerConversionTakesDecimalDigitsOnly) {
    // Leading spaces and one sign are accepted. 2147483647 is the largest 32-bit int.
    const std::pair<const char*, int> good[] = {{"0", 0},    {"115200", 115200},
                                                {"-1", -1},  {"+4", 4},
                                                {" 12", 12}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : good) {
        EXPECT_EQ(toInteger(text), value) << text;
    }
    // A trailing space is refused although a leading one is not. 2147483648 is one too many and
    // must be reported, not wrapped to a negative number. The report quotes the text as given,
    // spaces included.
    for (const char* bad : {"", " ", "12 ", "1a", "COM1", "2147483648", "+-1", "0x10"}) {
        EXPECT_EQ(standardErrorOf([bad] { toInteger(bad); }),
                  "'" + std::string(bad) + "' n'est pas une valeur entière correcte.")
            << bad;
    }
}

TEST(Settings, AReadWithoutWritingLeavesAMissingFileMissing) {
    TempFolder folder;
    const std::string path = folder.file("Vits_com.txt");
    EXPECT_EQ(readExistingSetting(path), std::nullopt);
    EXPECT_FALSE(fileExists(path));
    // Looking for a value must create neither the file nor a ".new" beside it.
    EXPECT_FALSE(fileExists(path + ".new"));
    writeText(path, "19200\r\n9600");
    EXPECT_EQ(readExistingSetting(path), "19200");
    // Reading stops at the first line end but leaves the second line in the file.
    EXPECT_EQ(readText(path), "19200\r\n9600");
}

TEST(Settings, AReadOnlyFileReadsButRefusesASaveAndKeepsItsContent) {
    TempFolder folder;
    const std::string path = folder.file("Port_com.txt");
    writeText(path, "3");
    // Mode 0444 takes away writing on the file, not on its folder. Replacing a file by renaming
    // needs rights on the folder alone, so the save has to look at the file's own mode to refuse.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(loadSetting(path, "1"), "3");
    EXPECT_EQ(standardErrorOf([&] { saveSetting(path, "2"); }), "Accès au fichier refusé.");
    EXPECT_EQ(readText(path), "3");
}

TEST(Settings, ASaveReplacesTheWholeContentAndLeavesNothingBeside) {
    TempFolder folder;
    const std::string path = folder.file("Nameh86.txt");
    // The old text is longer than the new one, so writing over it without cutting the file would
    // leave its tail behind.
    writeText(path, "/a/much/longer/previous/path/KL760.h86\r\n");
    saveSetting(path, "/b.h86");
    EXPECT_EQ(readText(path), "/b.h86");
    EXPECT_FALSE(fileExists(path + ".new"));
}

TEST(Settings, ASaveIntoAMissingFolderReportsTheMissingFile) {
    // The folder is not created on the way; the failure gets the same text as ENOENT below.
    EXPECT_EQ(standardErrorOf([] { saveSetting("/nonexistent-kl720/Port_com.txt", "1"); }),
              "Fichier introuvable.");
}

TEST(Settings, FileExistsNeedsANameAndAReadableFile) {
    TempFolder folder;
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists(folder.file("missing.sav")));
    // A missing folder in the path means a plain no, not an error.
    EXPECT_FALSE(fileExists(folder.path() + "/missing/x"));
    // An empty file exists all the same; its size does not matter.
    writeText(folder.file("KL720.sav"), "");
    EXPECT_TRUE(fileExists(folder.file("KL720.sav")));
}

TEST(StandardErrorText, MapsTheSystemsFailuresToTheirFrenchTexts) {
    // Different codes may share a text, as a refused access and a read-only disk do here. EIO
    // gives a text holding its number, 5.
    const std::pair<int, const char*> cases[] = {
        {EACCES, "Accès au fichier refusé."},
        {EROFS, "Accès au fichier refusé."},
        {ENOSPC, "Disque plein."},
        {ENAMETOOLONG, "Nom de fichier incorrect."},
        {EMFILE, "Trop de fichiers ouverts."},
        {ENOENT, "Fichier introuvable."},
        {EIO, "Erreur E/S 5."},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(fileFailure(code).text(), text) << code;
    }
    // Reading past the end sets no system error code, so this failure has a function of its own.
    EXPECT_EQ(readPastEndOfFile().text(), "Lecture au-delà de la fin de fichier.");
}

}  // namespace
}  // namespace kl720
