/*
 * Checks that a file is read a single time and that the outcome, bytes or failure, then answers
 * later questions about it. The tests rewrite, remove or create the file between two questions and
 * expect the first answer again. RunFiles extends this to several names: those leading to one file
 * with the same extent get the same snapshot object, while another extent gets a reading of its
 * own.
 */
#include "system/file_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "doubles/temp_folder.h"

namespace kl720::test {
namespace {

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary destroyed at the end of the statement, so the text is flushed and
    // the file closed before the function returns. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Asks for the bytes just to provoke the failure. An exception of another type is not caught and
// fails the test.
std::string failureOf(FileSnapshot& file) {
    try {
        file.bytes();
    } catch (const StandardError& failure) {
        return failure.text();
    }
    return "no failure";
}

// The extent's number bounds the bytes, and its flag says whether the file must fit whole. With
// {4, false}, "abcdef" gives "abcd"; with {4, true}, "abcde" is refused instead of being cut. An
// empty failure text marks a case that must succeed.
struct ExtentCase {
    const char* name;
    std::string content;
    FileExtent extent;
    std::string bytes;    // what the snapshot holds, when it holds anything
    std::string failure;  // or the standard error it gives
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const ExtentCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotExtent : public testing::TestWithParam<ExtentCase> {};

TEST_P(SnapshotExtent, TakesWhatTheExtentSays) {
    const ExtentCase& c = GetParam();
    TempFolder folder;
    writeText(folder.file("f"), c.content);
    FileSnapshot file(folder.file("f"), c.extent);
    if (c.failure.empty()) {
        EXPECT_EQ(file.bytes(), c.bytes);
    } else {
        EXPECT_EQ(failureOf(file), c.failure);
        EXPECT_EQ(failureOf(file), c.failure);  // every time it is asked
        EXPECT_EQ(file.sha256(), std::nullopt);
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Extents, SnapshotExtent,
    testing::Values(ExtentCase{"PrefixOfALongerFile", "abcdef", {4, false}, "abcd", ""},
                    ExtentCase{"PrefixOfAShorterFile", "ab", {4, false}, "ab", ""},
                    ExtentCase{"PrefixOfAnEmptyFile", "", {4, false}, "", ""},
                    ExtentCase{"WholeFileAtItsBound", "abcd", {4, true}, "abcd", ""},
                    ExtentCase{"WholeFilePastItsBound",
                               "abcde",
                               {4, true},
                               "",
                               "Fichier trop grand (plus de 4 octets)."}),
    [](const testing::TestParamInfo<ExtentCase>& info) { return std::string(info.param.name); });

TEST(FileSnapshot, ReadsTheFileOnceWhateverItBecomesAfterwards) {
    TempFolder folder;
    const std::string path = folder.file("app.h86");
    writeText(path, "abc");
    FileSnapshot file(path, {100, true});
    // The first question comes before the file changes, so the test holds whether the reading is
    // done at construction or on demand.
    EXPECT_EQ(file.bytes(), "abc");
    writeText(path, "something else");
    EXPECT_EQ(file.bytes(), "abc");
    std::filesystem::remove(path);
    EXPECT_EQ(file.bytes(), "abc");
    EXPECT_TRUE(file.found());  // it was there when it was read
    // This is the digest of "abc". The file is gone by now, so it can come only from the bytes
    // kept.
    EXPECT_EQ(file.sha256(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FileSnapshot, AFileThatCannotBeReadGivesTheStandardReportEveryTime) {
    TempFolder folder;
    FileSnapshot missing(folder.file("absent.sav"), {8704, false});
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(failureOf(missing), "Fichier introuvable.");
    writeText(folder.file("absent.sav"), "late");  // too late: the reading was done
    EXPECT_EQ(failureOf(missing), "Fichier introuvable.");
    EXPECT_EQ(missing.sha256(), std::nullopt);
    // A folder is there, though it cannot be read as a file.
    FileSnapshot folderItself(folder.path(), {8704, false});
    EXPECT_TRUE(folderItself.found());
    // Some failure is required here, whatever its wording.
    EXPECT_NE(failureOf(folderItself), "no failure");
}

// The checks, the journal and the run may each name the file their own way.
TEST(RunFiles, NamesThatLeadToOneFileShareOneReading) {
    TempFolder folder;
    const std::string path = folder.file("KL720.sav");
    writeText(path, "first");
    std::error_code noLinks;  // Windows may refuse to make one
    std::filesystem::create_symlink(path, folder.file("link.sav"), noLinks);
    RunFiles files;
    FileSnapshot& checked = files.snapshot(path, {8704, false});
    EXPECT_EQ(checked.bytes(), "first");
    writeText(path, "second");
    // Comparing addresses shows that the same object is handed out, not an equal copy. The first
    // reference must therefore stay valid while further snapshots are asked for.
    EXPECT_EQ(&files.snapshot(folder.file(".") + "/KL720.sav", {8704, false}), &checked);
    if (!noLinks) {
        EXPECT_EQ(&files.snapshot(folder.file("link.sav"), {8704, false}), &checked);
        EXPECT_EQ(files.snapshot(folder.file("link.sav"), {8704, false}).bytes(), "first");
    }
    // Another extent is another reading.
    EXPECT_EQ(files.snapshot(path, {3, false}).bytes(), "sec");
}

}  // namespace
}  // namespace kl720::test
