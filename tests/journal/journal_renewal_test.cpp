#include "journal/journal_renewal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "doubles/temp_folder.h"
#include "journal/journal_check.h"
#include "journal/run_journal.h"
#include "system/file_platform.h"
#include "system/local_time.h"

// A journal of an earlier version is never written into: under the lock the writer renames it
// aside whole, with the moment in its name, and starts the new journal in its place.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

const std::string kEarlierJournal =
    "\xEF\xBB\xBF"
    "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat\n"
    "2025-03-02T09:12:44+01:00;5321;flashloader;flash;COM1;115200;C:\\KL720\\KL760.h86;"
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad;0 3-8;ok\n";

JournalEntry backupEntry(int n) {
    JournalEntry entry;
    entry.start = "2026-12-16T14:03:07+01:00";
    entry.program = "kl720";
    entry.operation = "backup";
    entry.port = "COM" + std::to_string(n);
    entry.result = "ok";
    entry.state = "inchangé";
    return entry;
}

// The names in `folder` other than `journal`.
std::vector<std::string> namesBeside(const TempFolder& folder, const std::string& journal) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name != journal) {
            names.push_back(name);
        }
    }
    return names;
}

ChainCheck chainOf(const std::string& path) {
    std::FILE* file = platform::openStreamForReading(path);
    EXPECT_NE(file, nullptr);
    JournalReader reader(file);
    const ChainCheck check = checkJournalChain(reader, [](const std::vector<std::string>&) {});
    std::fclose(file);
    return check;
}

TEST(AsideName, PutsTheMomentBeforeTheExtension) {
    const struct {
        const char* path;
        int n;
        const char* aside;
    } cases[] = {
        {"/home/technicien/KL720/Journal_KL720.csv", 1,
         "/home/technicien/KL720/Journal_KL720-20261216-140307.csv"},
        {"C:\\KL720\\Journal_KL720.csv", 2, "C:\\KL720\\Journal_KL720-20261216-140307-2.csv"},
        {"ligne3", 1, "ligne3-20261216-140307"},
        {"/atelier.d/journal", 1, "/atelier.d/journal-20261216-140307"},
        {"/atelier/.journal", 1, "/atelier/.journal-20261216-140307"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asideName(c.path, "20261216-140307", c.n), c.aside);
    }
}

TEST(AppendToJournal, RenamesAnEarlierJournalAsideWholeAndStartsTheNewOne) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    writeText(path, kEarlierJournal);
    const auto before = std::chrono::system_clock::now();
    ASSERT_EQ(appendToJournal(path, backupEntry(1)), std::nullopt);
    const auto after = std::chrono::system_clock::now();

    const std::vector<std::string> aside = namesBeside(folder, "Journal_KL720.csv");
    ASSERT_EQ(aside.size(), 1u);
    const std::set<std::string> moments = {asideName("Journal_KL720.csv", compactLocalTime(before)),
                                           asideName("Journal_KL720.csv", compactLocalTime(after))};
    EXPECT_TRUE(moments.contains(aside[0])) << aside[0];
    EXPECT_EQ(readText(folder.file(aside[0])), kEarlierJournal) << "byte for byte";
    const std::string fresh = readText(path);
    EXPECT_TRUE(fresh.starts_with("\xEF\xBB\xBF" + std::string(kJournalHeader) + "\n")) << fresh;
    EXPECT_EQ(linesOf(fresh).size(), 2u);
    EXPECT_EQ(chainOf(path).verdict, ChainVerdict::Holds);
}

// Any first line but this version's header is a journal of another making, renamed aside too:
// nothing the writer did not write is ever written into.
TEST(AppendToJournal, RenamesAsideWhateverDoesNotStartWithTheHeader) {
    for (const std::string& earlier :
         {std::string("notes de l'atelier\n"), std::string(kJournalHeader).substr(0, 40),
          std::string(kJournalHeader) + ";colonne en plus\n"}) {
        TempFolder folder;
        const std::string path = folder.file("Journal_KL720.csv");
        writeText(path, earlier);
        ASSERT_EQ(appendToJournal(path, backupEntry(1)), std::nullopt);
        const std::vector<std::string> aside = namesBeside(folder, "Journal_KL720.csv");
        ASSERT_EQ(aside.size(), 1u) << earlier;
        EXPECT_EQ(readText(folder.file(aside[0])), earlier);
    }
}

// A name taken for the moment of the renaming: the next one free, the taken file left alone.
TEST(AppendToJournal, GivesTheEarlierJournalTheNextFreeNameForItsMoment) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    writeText(path, kEarlierJournal);
    const auto now = std::chrono::system_clock::now();
    std::set<std::string> taken;
    for (int second = 0; second < 3; ++second) {
        const std::string name =
            asideName("Journal_KL720.csv", compactLocalTime(now + std::chrono::seconds(second)));
        writeText(folder.file(name), "déjà là");
        taken.insert(name);
    }
    ASSERT_EQ(appendToJournal(path, backupEntry(1)), std::nullopt);
    std::vector<std::string> renamed;
    for (const std::string& name : namesBeside(folder, "Journal_KL720.csv")) {
        if (taken.contains(name)) {
            EXPECT_EQ(readText(folder.file(name)), "déjà là");
        } else {
            renamed.push_back(name);
        }
    }
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_TRUE(renamed[0].ends_with("-2.csv")) << renamed[0];
    EXPECT_EQ(readText(folder.file(renamed[0])), kEarlierJournal);
}

// Sixteen writers find one earlier journal at once: one renames it, the others, waiting on the
// lock of the file now renamed, find their lines a place in the new journal. One file aside, and
// one chain through every line.
TEST(AppendToJournal, SixteenWritersAtAnEarlierJournalRenameItOnceAndMakeOneChain) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    writeText(path, kEarlierJournal);
    constexpr int kWriters = 16;
    constexpr int kLinesEach = 5;
    std::vector<std::string> problems;
    std::mutex problemsLock;
    std::vector<std::thread> writers;
    for (int w = 1; w <= kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLinesEach; ++i) {
                if (const auto problem = appendToJournal(path, backupEntry(w))) {
                    const std::lock_guard<std::mutex> hold(problemsLock);
                    problems.push_back(*problem);
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::vector<std::string> aside = namesBeside(folder, "Journal_KL720.csv");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readText(folder.file(aside[0])), kEarlierJournal);
    const ChainCheck check = chainOf(path);
    EXPECT_EQ(check.verdict, ChainVerdict::Holds) << check.brokenLine << ": " << check.why;
    EXPECT_EQ(check.runs, static_cast<std::size_t>(kWriters * kLinesEach));
}

#ifndef _WIN32
// Whether another descriptor of this process than `mine` is open on the file at `path`.
bool openedElsewhere(const std::string& path, int mine) {
    const fs::path file = fs::canonical(path);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target == file && entry.path().filename() != std::to_string(mine)) {
            return true;
        }
    }
    return false;
}

// A writer that opened the earlier journal and waits for its lock while another writer renames
// it aside: once it holds the lock it writes nothing into the file it opened, which is no longer
// the journal, and puts its line into the new journal at the name.
TEST(AppendToJournal, AWriterThatWaitedOnAJournalRenamedAsideWritesIntoTheNewOne) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    writeText(path, kEarlierJournal);
    const int renamer = platform::openForAppending(path);
    ASSERT_GE(renamer, 0);
    ASSERT_EQ(platform::tryLockWholeFile(renamer), platform::LockAttempt::Held);
    std::optional<std::string> problem;
    std::thread waiting([&] { problem = appendToJournal(path, backupEntry(2)); });
    for (int tries = 0; tries < 500 && !openedElsewhere(path, renamer); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(openedElsewhere(path, renamer)) << "the writer opened the earlier journal";
    const std::string aside = folder.file("Journal_KL720-20250302-091244.csv");
    ASSERT_TRUE(platform::renameWithoutReplacing(path, aside));
    platform::unlockFile(renamer);
    waiting.join();
    platform::closeFile(renamer);

    EXPECT_EQ(problem, std::nullopt);
    EXPECT_EQ(readText(aside), kEarlierJournal) << "nothing written into the renamed file";
    EXPECT_EQ(linesOf(readText(path)).size(), 2u);
    EXPECT_EQ(chainOf(path).verdict, ChainVerdict::Holds);
}
#endif

}  // namespace
}  // namespace kl720::test
