#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backuptool/image_file_writer.h"
#include "doubles/temp_folder.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"

extern char** environ;

// The backup program, ended by a signal while a backup is under way (a logout, a kill, Ctrl-C in
// the terminal that started it), leaves the earlier image as it was and no new file beside it.
// The demo's build of the backup window stands in for backuptool: the same window and start-up,
// pressing its button itself.

namespace kl720::form_qt::test {
namespace {

using kl720::test::readBytes;
using kl720::test::TempFolder;
using kl720::test::writeBytes;
using Clock = std::chrono::steady_clock;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The program started as from a terminal in `folder`, offscreen, pressing "KL720 --> PC" itself
// and answering its question (replace the existing image) with OK.
pid_t startBackupProgram(const std::string& folder) {
    std::vector<std::string> settings = {"QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
            environment.push_back(*entry);
        }
    }
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    environment.push_back(nullptr);
    const std::string output = folder + "/program-output.txt";
    char program[] = BACKUPTOOL_DEMO_PATH;
    std::string picture = folder + "/picture.png";
    char* arguments[] = {program, picture.data(), nullptr};

    const pid_t child = ::fork();
    if (child == 0) {
        const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(120);
        }
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execve(program, arguments, environment.data());
        ::_exit(121);
    }
    return child;
}

// The child's wait status, or none when it is still running after `limit`.
bool waitForEnd(pid_t child, std::chrono::milliseconds limit, int& status) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class WindowProgramEnded : public testing::TestWithParam<int> {};

TEST_P(WindowProgramEnded, DuringABackupKeepsTheEarlierImageAndLeavesNoNewFile) {
    TempFolder folder;
    sim::writeSampleFiles(folder.path());
    const std::string image = folder.file("KL720.sav");
    writeText(folder.file("Port_com.txt"), "1");
    // At 9600 bit/s the 8704 bytes take about ten seconds: the signal comes well inside them.
    writeText(folder.file("Vits_com.txt"), "9600");
    writeText(folder.file("Namesave.txt"), image);
    std::vector<std::uint8_t> earlier(8704);
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        earlier[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    writeBytes(image, earlier);

    sim::InstrumentConfig config;
    config.dataPath = folder.file("data.bin");
    sim::Instrument instrument(config);
    instrument.linkAsPort(folder.path(), 1);
    instrument.start();

    const pid_t child = startBackupProgram(folder.path());
    ASSERT_GT(child, 0);
    // The backup is under way once the new image has its first bytes. The answer is taken once:
    // the folder is listed as the program writes into it, and a second look may differ.
    const auto limit = Clock::now() + std::chrono::seconds(30);
    const auto newImageHasBytes = [&image] {
        std::error_code error;
        const std::vector<std::string> pending = ImageFileWriter::pendingFilesBeside(image);
        return pending.size() == 1 && std::filesystem::file_size(pending[0], error) >= 64;
    };
    bool underWay = false;
    while (Clock::now() < limit && !(underWay = newImageHasBytes())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, GetParam());
    int status = 0;
    const bool ended = waitForEnd(child, std::chrono::seconds(10), status);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    instrument.stop();

    const std::vector<std::uint8_t> printed = readBytes(folder.file("program-output.txt"));
    ASSERT_TRUE(underWay) << "the backup never started; the program printed:\n"
                          << std::string(printed.begin(), printed.end());
    ASSERT_TRUE(ended) << "the program did not end on the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
    EXPECT_TRUE(readBytes(image) == earlier);
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowProgramEnded, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

}  // namespace
}  // namespace kl720::form_qt::test
