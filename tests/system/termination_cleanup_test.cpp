/*
 * Forks a child that marks files and takes a signal, then checks from the parent which files are
 * left on disk and that the wait status names the same signal. The parameterised cases do this for
 * SIGINT, SIGTERM and SIGHUP. The cases at the end raise no signal: they run in the test process
 * and read the marks through markedPaths(), comparing the whole list or its size, so a mark left
 * over from an earlier case would fail them.
 */
#include "system/termination_cleanup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "tests/support/marked_paths.h"

// A program ended by a signal removes every file it marked, and then ends as that signal ends it.
// Each case runs in a child process, as the handler ends the process it runs in.

namespace kl720::test {
namespace {

void touch(const std::string& path) {
    std::ofstream(path) << "half an image";
}

// Forks a child that runs `steps`, which returns the marks it holds, and then takes
// `signalNumber` while it holds them; returns its wait status.
template <typename Steps>
int statusOfChild(int signalNumber, Steps steps) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Called after the fork, so the test runner keeps its own handling of signals.
        platform::removeMarkedFileOnTermination();
        // Must stay in scope until the signal is raised: a destroyed mark gives up its path, and
        // the file would then survive.
        const std::vector<platform::RemovalMark> held = steps();
        ::raise(signalNumber);
        ::_exit(99);  // not reached when the signal ends the child
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw status, so callers check WIFSIGNALED before WTERMSIG; a child that outlives
    // its signal exits with 99 and fails that check.
    return status;
}

class TerminationCleanup : public testing::TestWithParam<int> {
  protected:
    // Declared first, as both paths below are built from it.
    TempFolder folder;
    const std::string pending = folder.file("KL720.sav.new");
    const std::string earlier = folder.file("KL720.sav");
};

TEST_P(TerminationCleanup, RemovesTheMarkedFileAndEndsByTheSignal) {
    // Made by the parent and left unmarked, to show that removal goes by mark and not by folder.
    touch(earlier);
    const int status = statusOfChild(GetParam(), [this] {
        touch(pending);
        std::vector<platform::RemovalMark> marks;
        marks.emplace_back(pending);
        return marks;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_TRUE(std::filesystem::exists(earlier));
}

TEST_P(TerminationCleanup, LeavesAFileWhoseMarkWasDropped) {
    const int status = statusOfChild(GetParam(), [this] {
        touch(pending);
        std::vector<platform::RemovalMark> marks;
        // emplace_back returns the new mark, so the vector comes back with one mark in it that no
        // longer claims the file.
        marks.emplace_back(pending).drop();
        return marks;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(pending));
}

// A bench writes one image per instrument at once: each of their new files goes.
TEST_P(TerminationCleanup, RemovesEveryFileMarkedAtOnceAndNoOther) {
    // Filled before the fork so that parent and child share the same paths; what the child changes
    // in memory does not come back.
    std::vector<std::string> files;
    for (int n = 1; n <= 16; ++n) {
        files.push_back(folder.file("KL720_COM" + std::to_string(n) + ".sav.new"));
    }
    const std::string done = folder.file("done.new");
    const int status = statusOfChild(GetParam(), [&] {
        std::vector<platform::RemovalMark> marks;
        touch(done);
        marks.emplace_back(done).drop();
        for (const std::string& file : files) {
            touch(file);
            marks.emplace_back(file);
        }
        return marks;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const std::string& file : files) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_TRUE(std::filesystem::exists(done));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationCleanup, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             // A further signal added to the values would also be named "Sighup"
                             // and clash, so it needs a branch of its own.
                             return std::string(info.param == SIGINT    ? "Sigint"
                                                : info.param == SIGTERM ? "Sigterm"
                                                                        : "Sighup");
                         });

TEST(TerminationCleanupMark, RefusesAPathItCouldNotHold) {
    const platform::RemovalMark kept("short.new");
    EXPECT_TRUE(kept.held());
    EXPECT_FALSE(platform::RemovalMark(std::string(5000, 'a')).held());
    // The length 3 keeps the zero byte inside the string; read as a C string, the path would stop
    // after "a" and name another file.
    EXPECT_FALSE(platform::RemovalMark(std::string("a\0b", 3)).held());
    EXPECT_EQ(markedPaths(), std::vector<std::string>{"short.new"});
}

TEST(TerminationCleanupMark, HoldsAsManyMarksAsItHasRoomForAndTakesAFreedOneAgain) {
    std::vector<platform::RemovalMark> marks;
    for (std::size_t n = 0; n < platform::kMostMarkedFiles; ++n) {
        marks.emplace_back("f" + std::to_string(n) + ".new");
        ASSERT_TRUE(marks.back().held()) << n;
    }
    EXPECT_FALSE(platform::RemovalMark("one-too-many.new").held());
    EXPECT_EQ(markedPaths().size(), platform::kMostMarkedFiles);
    // The table is full here, so "again.new" can be held only in the place that "f3.new" gives up.
    marks[3].drop();
    const platform::RemovalMark again("again.new");
    EXPECT_TRUE(again.held());
    const std::vector<std::string> now = markedPaths();
    EXPECT_EQ(std::count(now.begin(), now.end(), "again.new"), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), "f3.new"), 0);
}

TEST(TerminationCleanupMark, AMovedMarkIsDroppedOnceByItsLastHolder) {
    {
        platform::RemovalMark first("moved.new");
        // Destroyed before `first`, so it releases the path and the emptied `first` must then
        // release nothing.
        platform::RemovalMark second(std::move(first));
        EXPECT_FALSE(first.held());  // NOLINT(bugprone-use-after-move): what a move leaves
        EXPECT_EQ(markedPaths(), std::vector<std::string>{"moved.new"});
    }
    EXPECT_TRUE(markedPaths().empty());
}

}  // namespace
}  // namespace kl720::test
