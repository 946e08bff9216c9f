#include "system/termination_cleanup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "doubles/temp_folder.h"

// A program ended by a signal removes the one file it marked, and then ends as that signal ends
// it. Each case runs in a child process, as the handler ends the process it runs in.

namespace kl720::test {
namespace {

void touch(const std::string& path) {
    std::ofstream(path) << "half an image";
}

// Forks a child that runs `steps` and then takes `signalNumber`; returns its wait status.
template <typename Steps>
int statusOfChild(int signalNumber, Steps steps) {
    const pid_t child = ::fork();
    if (child == 0) {
        platform::removeMarkedFileOnTermination();
        steps();
        ::raise(signalNumber);
        ::_exit(99);  // not reached when the signal ends the child
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class TerminationCleanup : public testing::TestWithParam<int> {
  protected:
    TempFolder folder;
    const std::string pending = folder.file("KL720.sav.new");
    const std::string earlier = folder.file("KL720.sav");
};

TEST_P(TerminationCleanup, RemovesTheMarkedFileAndEndsByTheSignal) {
    touch(earlier);
    const int status = statusOfChild(GetParam(), [this] {
        touch(pending);
        platform::markForRemovalOnTermination(pending);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_TRUE(std::filesystem::exists(earlier));
}

TEST_P(TerminationCleanup, LeavesAnUnmarkedFile) {
    const int status = statusOfChild(GetParam(), [this] {
        touch(pending);
        platform::markForRemovalOnTermination(pending);
        platform::unmarkForRemovalOnTermination();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(pending));
}

TEST_P(TerminationCleanup, RemovesOnlyTheFileMarkedLast) {
    const std::string first = folder.file("first.new");
    const int status = statusOfChild(GetParam(), [&] {
        touch(first);
        touch(pending);
        platform::markForRemovalOnTermination(first);
        platform::markForRemovalOnTermination(pending);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(pending));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationCleanup, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "Sigint"
                                                : info.param == SIGTERM ? "Sigterm"
                                                                        : "Sighup");
                         });

TEST(TerminationCleanupMark, RefusesAPathItCouldNotHold) {
    platform::markForRemovalOnTermination("short.new");
    ASSERT_STREQ(platform::markedPathNow(), "short.new");
    platform::markForRemovalOnTermination(std::string(5000, 'a'));
    EXPECT_EQ(platform::markedPathNow(), nullptr);  // neither the long one nor the old one
    platform::markForRemovalOnTermination(std::string("a\0b", 3));
    EXPECT_EQ(platform::markedPathNow(), nullptr);
}

}  // namespace
}  // namespace kl720::test
