#include "doubles/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"

// A check on a file must fail when the file is not what it reads: a file that cannot be read or
// written stops the caller with its path, and only readBytesIfPresent takes an absent file as
// empty.

namespace kl720::test {
namespace {

// The text of what `step` throws, or "nothing thrown".
template <typename Step>
std::string refusalOf(Step step) {
    try {
        step();
    } catch (const std::runtime_error& refusal) {
        return refusal.what();
    }
    return "nothing thrown";
}

TEST(TestFiles, WriteAndReadBackEveryByteWithoutLineEndTranslation) {
    TempFolder folder;
    std::vector<std::uint8_t> bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    writeBytes(folder.file("all.bin"), bytes);
    EXPECT_EQ(readBytes(folder.file("all.bin")), bytes);
    writeText(folder.file("lines.txt"), std::string("a\r\nb\n\0c", 7));
    EXPECT_EQ(readText(folder.file("lines.txt")), std::string("a\r\nb\n\0c", 7));
    writeText(folder.file("lines.txt"), "");
    EXPECT_EQ(readText(folder.file("lines.txt")), "") << "a write replaces the whole file";
}

TEST(TestFiles, AFileThatCannotBeReadOrWrittenThrowsWithItsPath) {
    TempFolder folder;
    const std::string absent = folder.file("absent.txt");
    const std::string inAbsentFolder = folder.file("absent/new.txt");
    EXPECT_EQ(refusalOf([&] { readBytes(absent); }), "cannot read " + absent);
    EXPECT_EQ(refusalOf([&] { readText(absent); }), "cannot read " + absent);
    EXPECT_EQ(refusalOf([&] { readBytes(folder.path()); }), "cannot read " + folder.path());
    EXPECT_EQ(refusalOf([&] { writeBytes(inAbsentFolder, {1}); }),
              "cannot write " + inAbsentFolder);
    EXPECT_EQ(refusalOf([&] { writeText(folder.path(), "x"); }), "cannot write " + folder.path());
}

TEST(TestFiles, OnlyReadBytesIfPresentTakesAnAbsentFileAsEmpty) {
    TempFolder folder;
    EXPECT_TRUE(readBytesIfPresent(folder.file("absent.sav")).empty());
    writeBytes(folder.file("image.sav"), {0x11, 0x22});
    EXPECT_EQ(readBytesIfPresent(folder.file("image.sav")),
              (std::vector<std::uint8_t>{0x11, 0x22}));
    EXPECT_EQ(refusalOf([&] { readBytesIfPresent(folder.path()); }), "cannot read " + folder.path())
        << "present but unreadable is no absent file";
}

}  // namespace
}  // namespace kl720::test
