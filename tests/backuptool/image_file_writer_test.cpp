#include "backuptool/image_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "doubles/temp_folder.h"
#include "system/sha256.h"
#include "system/standard_error.h"
#include "tests/support/marked_paths.h"

namespace kl720 {
namespace {

using test::readBytes;
using test::writeBytes;

class ImageFileWriterTest : public testing::Test {
  protected:
    void writeAll(ImageFileWriter& writer, const std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t byte : bytes) {
            writer.append(byte);
        }
    }
    bool pendingLeft() const { return !ImageFileWriter::pendingFilesBeside(backupFile).empty(); }

    test::TempFolder folder;
    const std::string backupFile = folder.file("KL720.sav");
    const std::vector<std::uint8_t> previous{0x11, 0x22, 0x33};
};

TEST_F(ImageFileWriterTest, CommitPutsTheNewImageInPlaceOfThePreviousOne) {
    writeBytes(backupFile, previous);
    {
        ImageFileWriter writer(backupFile);
        writeAll(writer, {0x00, 0xFF, 0x06});
        // Until it is committed, the previous image is what the backup file holds.
        EXPECT_EQ(readBytes(backupFile), previous);
        EXPECT_EQ(ImageFileWriter::pendingFilesBeside(backupFile),
                  std::vector<std::string>{writer.pendingFile()});
        EXPECT_EQ(readBytes(writer.pendingFile()), (std::vector<std::uint8_t>{0x00, 0xFF, 0x06}));
        writer.commit();
    }
    EXPECT_EQ(readBytes(backupFile), (std::vector<std::uint8_t>{0x00, 0xFF, 0x06}));
    EXPECT_FALSE(pendingLeft());
}

// The room of the whole image is taken when the writer is made; what the image holds is what was
// written, nothing of the room left over.
TEST_F(ImageFileWriterTest, TheRoomTakenAheadIsNoPartOfTheImage) {
    ImageFileWriter writer(backupFile, 8704);
    EXPECT_EQ(readBytes(writer.pendingFile()).size(), 8704u);
    writeAll(writer, {0x01, 0x02, 0x03});
    writer.commit();
    EXPECT_EQ(readBytes(backupFile), (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
    EXPECT_FALSE(pendingLeft());
}

TEST_F(ImageFileWriterTest, AnImageNeverCommittedLeavesThePreviousOneAndNoTrace) {
    writeBytes(backupFile, previous);
    {
        ImageFileWriter writer(backupFile);
        writeAll(writer, {1, 2, 3, 4, 5});
    }
    EXPECT_EQ(readBytes(backupFile), previous);
    EXPECT_FALSE(pendingLeft());

    ImageFileWriter abandoned(backupFile);
    abandoned.append(9);
    abandoned.abandon();
    EXPECT_EQ(readBytes(backupFile), previous);
    EXPECT_FALSE(pendingLeft());
}

// A new file left by a killed program, longer than any image, holds nothing that reaches the
// next one, and is not this writer's to remove.
TEST_F(ImageFileWriterTest, AStaleNewFileFromACrashDoesNotReachTheNextImage) {
    writeBytes(backupFile, previous);
    const std::string stale = folder.file("KL720.sav.99999999-0.new");
    writeBytes(stale, std::vector<std::uint8_t>(10000, 0xEE));
    {
        ImageFileWriter writer(backupFile);
        writeAll(writer, {0x01, 0x02});
        writer.commit();
    }
    EXPECT_EQ(readBytes(backupFile), (std::vector<std::uint8_t>{0x01, 0x02}));
    const std::vector<std::string> left = ImageFileWriter::pendingFilesBeside(backupFile);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(left[0], stale)) << left[0];
}

// Two backups into one image at once, each from its own instrument: each writes a file of its
// own, so the image is one instrument's whole, and each knows the digest of what it wrote.
TEST_F(ImageFileWriterTest, TwoWritersAtOnceNeverMixTheirImages) {
    const std::vector<std::uint8_t> first(8704, 0x11);
    std::vector<std::uint8_t> second(8704, 0x22);
    second.back() = 0x33;
    ImageFileWriter one(backupFile);
    ImageFileWriter other(backupFile);
    for (std::size_t i = 0; i < first.size(); ++i) {
        one.append(first[i]);
        other.append(second[i]);
    }
    const std::string firstDigest = one.commit();
    EXPECT_EQ(readBytes(backupFile), first);
    EXPECT_EQ(firstDigest, *fileSha256(backupFile));
    const std::string secondDigest = other.commit();
    EXPECT_EQ(readBytes(backupFile), second);
    EXPECT_EQ(secondDigest, *fileSha256(backupFile));
    EXPECT_NE(firstDigest, secondDigest);
    EXPECT_FALSE(pendingLeft());
}

#ifndef _WIN32  // where a whole path is held to 260 characters, no name comes near the longest
// The longest name a file system takes still leaves room for the new file's name.
TEST_F(ImageFileWriterTest, ABackupFileWithTheLongestNameIsWritten) {
    const std::string longest = folder.file(std::string(251, 'k') + ".sav");
    ImageFileWriter::checkCanReplace(longest);
    ImageFileWriter writer(longest);
    writer.append(0x42);
    writer.commit();
    EXPECT_EQ(readBytes(longest), std::vector<std::uint8_t>{0x42});
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(longest).empty());
}
#endif

// The new file is what a signal must remove while it is being written, and only then.
TEST_F(ImageFileWriterTest, MarksTheNewFileForRemovalOnTerminationWhileItIsWritten) {
    {
        ImageFileWriter committed(backupFile);
        EXPECT_EQ(test::markedPaths(), std::vector<std::string>{committed.pendingFile()});
        committed.append(1);
        committed.commit();
        EXPECT_TRUE(test::markedPaths().empty());
    }
    {
        ImageFileWriter abandoned(backupFile);
        EXPECT_EQ(test::markedPaths(), std::vector<std::string>{abandoned.pendingFile()});
    }
    EXPECT_TRUE(test::markedPaths().empty());
}

// A bench backs up every instrument at once, each writer on its own thread: each new file is
// marked while it is written, none in place of another's.
TEST_F(ImageFileWriterTest, WritersOnSixteenThreadsEachKeepTheirNewFileMarked) {
    constexpr std::size_t kWriters = 16;
    std::vector<std::unique_ptr<ImageFileWriter>> writers(kWriters);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < kWriters; ++n) {
        threads.emplace_back([&, n] {
            writers[n] = std::make_unique<ImageFileWriter>(
                folder.file("KL720_COM" + std::to_string(n + 1) + ".sav"));
            writers[n]->append(static_cast<std::uint8_t>(n));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::string> pending;
    for (const auto& writer : writers) {
        pending.push_back(writer->pendingFile());
    }
    std::vector<std::string> marked = test::markedPaths();
    std::sort(pending.begin(), pending.end());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, pending);
    threads.clear();
    for (std::size_t n = 0; n < kWriters; ++n) {
        threads.emplace_back([&, n] {
            if (n % 2 == 0) {
                writers[n]->commit();
            }
            writers[n].reset();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(test::markedPaths().empty());
}

TEST_F(ImageFileWriterTest, AFailedImageWithoutPreviousOneLeavesNoFile) {
    {
        ImageFileWriter writer(backupFile);
        writer.append(1);
    }
    EXPECT_FALSE(std::filesystem::exists(backupFile));
    EXPECT_FALSE(pendingLeft());
}

TEST_F(ImageFileWriterTest, AReadOnlyBackupFileIsRefusedEvenForAnAdministrator) {
    writeBytes(backupFile, previous);
    ASSERT_EQ(::chmod(backupFile.c_str(), 0444), 0);
    try {
        ImageFileWriter writer(backupFile);
        FAIL() << "a read-only backup file was accepted";
    } catch (const StandardError& error) {
        EXPECT_EQ(error.text(), "Accès au fichier refusé.");
    }
    EXPECT_EQ(readBytes(backupFile), previous);
    EXPECT_FALSE(pendingLeft());
}

TEST_F(ImageFileWriterTest, TheNewImageKeepsTheAccessOfThePreviousOne) {
    writeBytes(backupFile, previous);
    ASSERT_EQ(::chmod(backupFile.c_str(), 0600), 0);
    ImageFileWriter writer(backupFile);
    writer.append(1);
    writer.commit();
    struct stat info {};
    ASSERT_EQ(::stat(backupFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

struct UnwritablePlace {
    const char* name;
    std::string (*path)(const test::TempFolder&);
    const char* text;
};

class UnwritablePlaceTest : public testing::TestWithParam<UnwritablePlace> {};

TEST_P(UnwritablePlaceTest, IsReportedWithTheSystemText) {
    test::TempFolder folder;
    try {
        ImageFileWriter writer(GetParam().path(folder));
        FAIL() << "the image file was created";
    } catch (const StandardError& error) {
        EXPECT_EQ(error.text(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritablePlaceTest,
    testing::Values(
        UnwritablePlace{"EmptyPath", [](const test::TempFolder&) { return std::string(); },
                        "Fichier introuvable."},
        UnwritablePlace{"MissingFolder",
                        [](const test::TempFolder& f) { return f.file("absent/KL720.sav"); },
                        "Fichier introuvable."}),
    [](const testing::TestParamInfo<UnwritablePlace>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720
