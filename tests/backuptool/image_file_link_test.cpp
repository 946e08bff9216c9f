/*
 * Checks what ImageFileWriter does when the path it is given is a symbolic link: the image must
 * replace the file the link leads to, and the link must survive. The fixture creates the target
 * and its earlier bytes but no link, so each test lays its own links first, then writes through
 * one of them and reads the result at the target. A loop, which leads to no file, must be refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "backuptool/image_file_writer.h"
#include "doubles/temp_folder.h"
#include "system/standard_error.h"

namespace kl720 {
namespace {

using test::readBytes;
using test::writeBytes;

// A technician's backup file that is a symbolic link into a shared folder.
class LinkedBackupFile : public testing::Test {
  protected:
    // The folder "shared" has to exist before the write, since opening a file for output creates
    // no directories. The three bytes stand for an earlier image.
    LinkedBackupFile() {
        std::filesystem::create_directory(folder.file("shared"));
        writeBytes(target, {0x11, 0x22, 0x33});
    }

    void backUp(const std::vector<std::uint8_t>& image) {
        ImageFileWriter writer(link);
        for (std::uint8_t byte : image) {
            writer.append(byte);
        }
        writer.commit();
    }

    // Declared first because the two paths below are built from it.
    test::TempFolder folder;
    const std::string target = folder.file("shared/KL720.sav");
    const std::string link = folder.file("KL720.sav");
};

TEST_F(LinkedBackupFile, TheNewImageLandsWhereTheLinkLeadsAndTheLinkStays) {
    // A relative link is resolved from the folder that holds the link, so this one leads to
    // `target` whatever the working directory is.
    ASSERT_EQ(::symlink("shared/KL720.sav", link.c_str()), 0);  // relative, as `ln -s` makes it
    backUp({0x00, 0xFF, 0x06});
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link is still a link";
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{0x00, 0xFF, 0x06}));
    // Looked for in both folders, since a leftover could lie beside the target or beside the link.
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(target).empty());
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(link).empty());
}

TEST_F(LinkedBackupFile, AChainOfLinksIsFollowedToTheEnd) {
    ASSERT_EQ(::symlink(target.c_str(), folder.file("middle.sav").c_str()), 0);
    // The chain mixes both kinds of link: this one is relative, the middle one absolute.
    ASSERT_EQ(::symlink("middle.sav", link.c_str()), 0);
    backUp({0x42});
    EXPECT_EQ(readBytes(target), std::vector<std::uint8_t>{0x42});
    // A writer that followed one link only would have put a plain file in place of middle.sav.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("middle.sav")));
}

TEST_F(LinkedBackupFile, AnAbandonedImageLeavesTheTargetAsItWas) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    {
        // Never committed: the end of this scope destroys the writer, and the checks after it see
        // what is left.
        ImageFileWriter writer(link);
        writer.append(0x99);
        EXPECT_EQ(ImageFileWriter::pendingFilesBeside(target),
                  std::vector<std::string>{writer.pendingFile()})
            << "written beside the target";
    }
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(target).empty());
}

TEST_F(LinkedBackupFile, ALoopOfLinksIsRefusedWithTheStandardReport) {
    ASSERT_EQ(::symlink("b.sav", folder.file("a.sav").c_str()), 0);
    ASSERT_EQ(::symlink("a.sav", folder.file("b.sav").c_str()), 0);
    // The constructor itself must throw; a.sav leads to b.sav and back, so there is no target to
    // write beside.
    EXPECT_THROW(ImageFileWriter writer(folder.file("a.sav")), StandardError);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("a.sav")));
}

}  // namespace
}  // namespace kl720
