/*
 * Runs the simulator as a child process and measures what it costs. The constructor starts it with
 * its output in a log, then polls the folder until every port link is there. While it runs, its
 * processor time is read from /proc; stop() ends it and turns its exit status into a verdict. The
 * pid ties these together: positive while there is a child to end, -1 once it has been waited for.
 */
#include "benchmarks/simulator_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kl720::bench {

namespace {

// Looks at the links themselves, not at what they point to, and stops at the first one missing.
bool allLinked(const std::string& folder, int instruments) {
    for (int n = 1; n <= instruments; ++n) {
        if (!std::filesystem::is_symlink(folder + "/COM" + std::to_string(n))) {
            return false;
        }
    }
    return true;
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& program, const std::string& folder,
                                   int instruments)
    : log_(folder + "/simulator.log") {
    std::vector<std::string> words{program,
                                   "--folder",
                                   folder,
                                   "--instruments",
                                   std::to_string(instruments),
                                   "--auto-power-cycle"};
    // These pointers lead into the strings of `words`, which must stay unchanged until execv. The
    // list is built before the fork, which leaves the child only system calls to make.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // O_CLOEXEC closes this descriptor at execv, while the copies made by dup2 do not inherit the
    // flag and stay open as the program's output.
    const int output = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        throw std::runtime_error("cannot write " + log_);
    }
    pid_ = ::fork();
    // Only a failed execv reaches _exit, which skips the exit handlers and stream buffers copied
    // from the parent.
    if (pid_ == 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output);
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // At most 100 waits of 50 ms, 5 s in all.
    for (int wait = 0; wait < 100 && !allLinked(folder, instruments); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!allLinked(folder, instruments)) {
        // The destructor does not run when the constructor throws, so the child is ended here.
        stop();
        throw std::runtime_error("the simulator's links did not come; see " + log_);
    }
}

SimulatorProcess::~SimulatorProcess() {
    stop();
}

// To be called before stop(), which forgets the pid that names the /proc entry.
double SimulatorProcess::cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the program's name, which may hold blanks, are counted from its ")":
    // utime and stime are the 14th and 15th of the line.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    // The first field after the ")" is the line's third, hence the start at 3. With 250 and 50
    // ticks in fields 14 and 15, at 100 ticks a second, the result is 3 s.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::stoull(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Only the first call can return true: a later one, the destructor's included, finds no child and
// returns false.
bool SimulatorProcess::stop() {
    if (pid_ <= 0) {
        return false;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once waited for, the pid may be given to another process, so it must not be signalled again.
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> simulatorProgram() {
    // When the variable is set it decides alone: a wrong path gives none, without a look in the
    // build folder.
    if (const char* named = std::getenv("KL720_SIMULATOR")) {
        return std::filesystem::is_regular_file(named) ? std::optional<std::string>(named)
                                                       : std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Two levels up from the executable: build/benchmarks/x leads to build/simulator/kl720sim.
    const std::filesystem::path program =
        self.parent_path().parent_path() / "simulator" / "kl720sim";
    if (error || !std::filesystem::is_regular_file(program)) {
        return std::nullopt;
    }
    return program.string();
}

}  // namespace kl720::bench
