/*
 * Drives the platform's file calls against real files, mostly inside a temporary folder, and
 * checks that accented UTF-8 names, appending, locking and renaming behave as the journal and the
 * settings need. The tests chain the calls: a descriptor opened by one goes to the next, and the
 * file left behind is then looked at through another route. That other route is often
 * std::filesystem, which gets its names through asSystemNames so that it does not depend on the
 * calls under test. ASSERT guards the steps whose failure would make the following ones
 * meaningless; EXPECT lets the test go on.
 */
#include "system/file_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "doubles/temp_folder.h"
#include "system/paths.h"

// The program's texts, paths included, are UTF-8; the platform's file calls take them as they
// are, whatever the system's own code page (on Windows, the "W" calls do).

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

// The path as the system names it, built from the UTF-8 bytes whatever the platform.
fs::path asSystemNames(const std::string& utf8) {
    // A path built from plain char would be read in the system's own code page on Windows. The
    // char8_t string makes the library convert from UTF-8 on both systems.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

TEST(FilePlatform, TakesAccentedNamesAsUtf8InEveryCall) {
    TempFolder folder;
    const std::string image = joinPath(folder.path(), "Étalonnage été.sav");
    const std::string renamed = joinPath(folder.path(), "Réglages à garder.sav");

    // Mode 0644 leaves the owner reading and writing, which the later openings for reading and for
    // appending rely on.
    const int fd = platform::openForWriting(image, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(platform::writeSome(fd, "abc", 3), 3);
    ASSERT_TRUE(platform::closeFile(fd));
    EXPECT_TRUE(fs::exists(asSystemNames(image))) << "the system sees the accented name";

    const int reading = platform::openForReading(image);
    ASSERT_GE(reading, 0);
    platform::closeFile(reading);
    std::FILE* stream = platform::openStreamForReading(image);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    const int appending = platform::openForAppending(image);
    ASSERT_GE(appending, 0);
    platform::closeFile(appending);
    EXPECT_FALSE(platform::carriesReadOnlyMark(image));
    // A round trip through the system's form must give back the same bytes, so neither conversion
    // may lose or replace an accent.
    EXPECT_EQ(platform::programPath(platform::systemPath(image)), image);

    // The target does not exist yet, so this step shows that both names are taken as UTF-8, not
    // that an existing file is overwritten.
    ASSERT_TRUE(platform::replaceFile(image, renamed));
    EXPECT_TRUE(fs::exists(asSystemNames(renamed)));
    EXPECT_FALSE(fs::exists(asSystemNames(image)));
    ASSERT_TRUE(platform::removeFile(renamed));
    EXPECT_FALSE(fs::exists(asSystemNames(renamed)));
}

// The calls the run journal makes: a journal made where none is, written at its end, read back,
// cut back, and locked in turn by two descriptors.
TEST(FilePlatform, AppendsReadsBackCutsBackAndLocksAFileOpenedForAppending) {
    TempFolder folder;
    const std::string journal = joinPath(folder.path(), "Journal été.csv");
    const int fd = platform::openForAppending(journal);
    ASSERT_GE(fd, 0) << "made where none is";
    auto facts = platform::openFileFacts(fd);
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->ordinary);
    EXPECT_EQ(facts->size, 0u);

    ASSERT_EQ(platform::tryLockWholeFile(fd), platform::LockAttempt::Held);
    // Both descriptors belong to this one process, so the lock has to be tied to the opening of
    // the file. A classic POSIX record lock belongs to the process: it would be granted again
    // here, and closing either descriptor would drop it.
    const int waiting = platform::openForAppending(journal);
    ASSERT_GE(waiting, 0);
    EXPECT_EQ(platform::tryLockWholeFile(waiting), platform::LockAttempt::HeldByAnother)
        << "while the first holds it";
    ASSERT_TRUE(platform::closeFile(waiting));
    ASSERT_TRUE(platform::appendAll(fd, "abc\n", 4));
    ASSERT_TRUE(platform::appendAll(fd, "de", 2));
    char last = '\0';
    // Offsets count from zero: "abc\n" and "de" fill bytes 0 to 5, so offset 5 gives the 'e'.
    // Offset 6 is the end, which counts as a read of 0 bytes and not as a failure.
    EXPECT_EQ(platform::readAt(fd, &last, 1, 5), 1);
    EXPECT_EQ(last, 'e');
    EXPECT_EQ(platform::readAt(fd, &last, 1, 6), 0) << "at the end";
    // Cutting to 4 bytes leaves "abc\n". The next write must land at the new end, giving 4 + 1 = 5
    // bytes; a position remembered from before the cut would leave a gap of zeros.
    ASSERT_TRUE(platform::truncateFile(fd, 4));
    ASSERT_TRUE(platform::appendAll(fd, "f", 1));
    EXPECT_EQ(platform::openFileFacts(fd)->size, 5u);
    ASSERT_TRUE(platform::unlockFile(fd));

    // The first descriptor stays open during this part, so it is the unlocking, not a close, that
    // frees the file.
    const int other = platform::openForAppending(journal);
    ASSERT_GE(other, 0);
    ASSERT_EQ(platform::tryLockWholeFile(other), platform::LockAttempt::Held)
        << "once the first has let it go";
    // Written through another descriptor, the byte still goes after the 'f', which makes the 6
    // bytes read back below.
    ASSERT_TRUE(platform::appendAll(other, "g", 1));
    ASSERT_TRUE(platform::unlockFile(other));
    ASSERT_TRUE(platform::closeFile(other));
    ASSERT_TRUE(platform::closeFile(fd));

    std::FILE* stream = platform::openStreamForReading(journal);
    ASSERT_NE(stream, nullptr);
    // The buffer is larger than the 6 bytes expected, so a stray byte at the end would show in the
    // count.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 6u);
    std::fclose(stream);
    EXPECT_EQ(std::string(text, 6), "abc\nfg");
}

// What the journal's writer does when it renames an older journal aside: the new name is taken
// only when free, and a descriptor still open on the renamed file no longer counts as the name's.
TEST(FilePlatform, RenamesOnlyToAFreeNameAndTellsWhetherANameStillLeadsToAnOpenFile) {
    TempFolder folder;
    const std::string journal = joinPath(folder.path(), "Journal été.csv");
    const std::string aside = joinPath(folder.path(), "Journal été-20261216-140307.csv");
    const std::string taken = joinPath(folder.path(), "pris.csv");
    // The two texts differ in length, 6 bytes against 5, so a file's size is enough to tell later
    // which content a name leads to.
    for (const auto& [path, text] : {std::pair{journal, "ancien"}, std::pair{taken, "autre"}}) {
        const int made = platform::openForWriting(path, 0644);
        ASSERT_GE(made, 0);
        const std::string bytes = text;
        ASSERT_EQ(platform::writeSome(made, bytes.data(), bytes.size()),
                  static_cast<std::ptrdiff_t>(bytes.size()));
        platform::closeFile(made);
    }
    const int fd = platform::openForAppending(journal);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::leadsToOpenFile(journal, fd));
    EXPECT_FALSE(platform::leadsToOpenFile(taken, fd));

    EXPECT_FALSE(platform::renameWithoutReplacing(journal, taken));
    // errno is read straight after the refused call, before another call can change it. EEXIST
    // tells a name already taken from other causes of failure.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(fs::file_size(asSystemNames(taken)), 5u) << "the other file is left as it was";
    ASSERT_TRUE(platform::renameWithoutReplacing(journal, aside)) << "while the file is open";
    EXPECT_FALSE(platform::leadsToOpenFile(journal, fd)) << "no file has the name any more";
    EXPECT_TRUE(platform::leadsToOpenFile(aside, fd));
    // The name is free after the renaming, so opening it for appending makes a second file. The
    // old descriptor stays with the renamed one, and a writer that kept it would go on filling the
    // older journal.
    const int fresh = platform::openForAppending(journal);
    ASSERT_GE(fresh, 0);
    EXPECT_FALSE(platform::leadsToOpenFile(journal, fd)) << "another file has the name";
    EXPECT_TRUE(platform::leadsToOpenFile(journal, fresh));
    platform::closeFile(fresh);
    platform::closeFile(fd);
    // Still the 6 bytes of "ancien": the content followed the renaming, and opening the fresh
    // journal did not touch it.
    EXPECT_EQ(fs::file_size(asSystemNames(aside)), 6u);
}

TEST(FilePlatform, TellsADeviceOpenedForAppendingFromAnOrdinaryFile) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    const int fd = platform::openForAppending(device);
    ASSERT_GE(fd, 0);
    // The facts are taken while the descriptor is open, and it is closed before the checks,
    // because a failed ASSERT returns at once and would leave it open.
    const auto facts = platform::openFileFacts(fd);
    platform::closeFile(fd);
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->ordinary);
}

TEST(FilePlatform, GivesTheCurrentFolderAsUtf8) {
    TempFolder folder;
    const std::string accented = joinPath(folder.path(), "Atelier Sécurité");
    ASSERT_TRUE(fs::create_directory(asSystemNames(accented)));
    const fs::path before = fs::current_path();
    fs::current_path(asSystemNames(accented));
    const auto current = platform::currentFolder();
    // The current folder belongs to the whole process. It is put back before the first check, so a
    // failure cannot leave later tests in a folder about to be removed.
    fs::current_path(before);
    ASSERT_TRUE(current.has_value());
    // Only the end is compared, since the system may spell the temporary folder's own path
    // differently, for example with its links resolved.
    EXPECT_TRUE(current->ends_with("Atelier Sécurité")) << *current;
}

}  // namespace
}  // namespace kl720::test
