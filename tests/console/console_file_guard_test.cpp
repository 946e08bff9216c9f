#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "backuptool/image_file_writer.h"
#include "system/file_platform.h"
#include "system/sha256.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"

// What a run's files may lead to, checked before the instrument is woken: never a file the
// programs read or keep, always a disk with room for the whole image. And what the journal may
// cost a run that has ended: no endless wait for another program's lock, no endless digest of an
// endless image.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

class ConsoleFileGuard : public ConsoleBench {
  protected:
    ConsoleFileGuard() { config.autoPowerCycle = true; }

    // Still waiting for the zero byte that starts every run: nothing went on the line.
    void expectNothingSent() const {
        EXPECT_EQ(instrument->phase(), sim::Instrument::Phase::RomLoader);
    }

    const std::string journal = folder.file("Journal_KL720.csv");
};

TEST_F(ConsoleFileGuard, ABackupOverAMonitorOrTheApplicationIsRefusedBeforeAnyByte) {
    fs::create_symlink("Sauv_720.h86", folder.file("lien.sav"));
    const struct {
        const char* image;
        const char* target;  // the file the image's name leads to
        std::string kept;
    } cases[] = {
        {"Sauv_720.h86", "Sauv_720.h86", "le moniteur " + folder.file("Sauv_720.h86")},
        {"bootstra.h86", "bootstra.h86", "le moniteur " + folder.file("bootstra.h86")},
        {"KL760.h86", "KL760.h86", "l'application " + folder.file("KL760.h86")},
        {"lien.sav", "Sauv_720.h86", "le moniteur " + folder.file("Sauv_720.h86")},
    };
    startInstrument();
    for (const auto& c : cases) {
        const Bytes before = readBytes(folder.file(c.target));
        const ConsoleResult result = run({"backup", "--force", c.image});
        EXPECT_EQ(result.status, 1) << c.image;
        EXPECT_EQ(result.err,
                  "kl720 backup: image " + std::string(c.image) + ": c'est aussi " + c.kept + "\n");
        EXPECT_EQ(readBytes(folder.file(c.target)), before) << c.image;
        expectNothingSent();
    }
}

TEST_F(ConsoleFileGuard, AJournalThatLeadsToTheImageNotYetWrittenIsRefused) {
    fs::create_symlink("solo.sav", folder.file("j.csv"));
    startInstrument();
    const ConsoleResult result = run({"backup", "--force", "--journal", "j.csv", "solo.sav"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kl720 backup: --journal j.csv: c'est aussi l'image\n");
    EXPECT_FALSE(fs::exists(folder.file("solo.sav")));
    expectNothingSent();
}

TEST_F(ConsoleFileGuard, AnImageWhoseLinksLoopIsSaidSo) {
    fs::create_symlink("boucle.sav", folder.file("boucle.sav"));
    startInstrument();
    for (const char* command : {"backup", "restore", "verify"}) {
        const ConsoleResult result = run({command, "boucle.sav"});
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "kl720 " + std::string(command) +
                                  ": image boucle.sav: liens symboliques en boucle\n");
        expectNothingSent();
    }
}

// A disk too small for the image is known before the instrument is woken: here the files this
// run may write are held to 4 KiB, as a full disk would hold them.
TEST_F(ConsoleFileGuard, ABackupOntoADiskWithoutRoomForTheImageIsRefusedBeforeAnyByte) {
    startInstrument();
    ConsoleChild child(folder.path(), {"backup", "--force", "KL720.sav"},
                       ConsoleChild::Input::Pipes,
                       {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$@\"", "sh"});
    const ConsoleResult result = child.finish();
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "kl720 backup: image KL720.sav: Disque plein.\n");
    EXPECT_FALSE(fs::exists(image));
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());
    expectNothingSent();
}

// Another program holds the journal's lock and never lets it go: the run's outcome stands, its
// journal line is reported unwritten, and the wait ends at its bound or at Ctrl-C.
class ConsoleLockedJournal : public ConsoleFileGuard {
  protected:
    void SetUp() override {
        holder_ = platform::openForAppending(journal);
        ASSERT_GE(holder_, 0);
        ASSERT_EQ(::flock(holder_, LOCK_EX), 0);
        startInstrument();
    }
    void TearDown() override { ::close(holder_); }

  private:
    int holder_ = -1;
};

TEST_F(ConsoleLockedJournal, IsWaitedForWithinItsBound) {
    const ConsoleResult result = run({"backup", "--force", "KL720.sav"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err,
              "kl720: journal " + journal + " non écrit : verrouillé par un autre programme\n");
    EXPECT_EQ(readBytes(image).size(), kImageBytes);
    EXPECT_EQ(fs::file_size(journal), 0u);
}

TEST_F(ConsoleLockedJournal, IsNoLongerWaitedForAfterCtrlC) {
    ConsoleChild child(folder.path(), {"backup", "--force", "KL720.sav"});
    ASSERT_TRUE(child.waitForOutput(" Sauvegarde terminée ", 30000));
    child.signal(SIGINT);
    const ConsoleResult result = child.finish();
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "kl720: journal " + journal +
                              " non écrit : verrouillé par un autre programme, attente "
                              "interrompue\n");
    EXPECT_EQ(readBytes(image).size(), kImageBytes);
}

// An image longer than 8704 bytes is sound: its first 8704 bytes are sent or compared, the rest
// never read, and the journal's digest is of those bytes.
TEST_F(ConsoleFileGuard, AnEightGigabyteImageIsUsedAndDigestedByItsFirstBytesAlone) {
    const Bytes sound = imageOf(sim::sampleDataBytes());
    writeBytes(image, sound);
    fs::resize_file(image, std::uintmax_t{8} << 30);  // sparse: no room taken
    Sha256 used;
    used.add(sound.data(), sound.size());
    const std::string usedDigest = used.hexDigest();
    startInstrument();

    for (const char* command : {"verify", "restore"}) {
        const ConsoleResult result = run({command, "KL720.sav"});
        EXPECT_EQ(result.status, 0) << command << result.out << result.err;
    }
    const auto rows = journalRows(journal);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[kJournalSha], usedDigest) << row[kJournalOperation];
        EXPECT_EQ(row[kJournalResult], "ok") << row[kJournalOperation];
    }
}

}  // namespace
}  // namespace kl720::test
