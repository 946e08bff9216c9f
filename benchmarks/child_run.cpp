/*
 * Runs a program as a child process and measures its wall time, processor time and peak memory.
 * The parent opens the files and prepares the arguments, forks, and waits for the end while a
 * watchdog thread enforces the time limit. Reaping comes last, after the watchdog has been joined,
 * and yields the resource usage and exit status.
 */
#include "benchmarks/child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kl720::bench {

namespace {

double secondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void becomeProgram(const std::vector<char*>& argv, const char* folder, int input,
                                int output) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    // Nothing of the benchmark (the simulator's line among others) reaches the program.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        ::close(fd);
    }
    // Exit status 126 means the folder could not be entered, 127 that the program could not be
    // started.
    if (::chdir(folder) != 0) {
        ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Kills the child once the limit has passed, unless told first that it has ended. The child is
// only reaped after this has stopped, so that its process id cannot have gone to another.
class Watchdog {
  public:
    Watchdog(pid_t pid, double limitSeconds)
        : thread_([this, pid, limitSeconds] { watch(pid, limitSeconds); }) {}
    ~Watchdog() {
        {
            // Setting the flag under the mutex keeps it from falling between the watcher's test of
            // it and its sleep, where the notification would be lost and the join would last until
            // the limit.
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void watch(pid_t pid, double limitSeconds) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                               [this] { return ended_; })) {
            ::kill(pid, SIGKILL);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    // Declared last because the thread starts during construction and uses the three members above
    // at once.
    std::thread thread_;
};

}  // namespace

ChildRun runChild(const std::vector<std::string>& argv, const std::string& folder,
                  const std::string& outputPath, double limitSeconds) {
    // execv wants writable strings. The pointers lead into these copies, which must not change
    // until the fork; building the list beforehand spares the child any allocation.
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A relative output path is resolved here, in the benchmark's current folder, whereas a
    // relative argv[0] is resolved in `folder`, which the child enters first.
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (input < 0 || output < 0) {
        throw std::runtime_error("cannot open /dev/null or " + outputPath);
    }

    const CostMeter::Clock::time_point start = CostMeter::Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        becomeProgram(pointers, folder.c_str(), input, output);
    }
    ::close(input);
    ::close(output);
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    ChildRun run;
    {
        const Watchdog watchdog(pid, limitSeconds);
        siginfo_t ended{};
        // WNOWAIT leaves the ended child unreaped, so its process id stays taken while the
        // watchdog may still use it. A wait interrupted by a signal is repeated.
        while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        run.cost.wallSeconds =
            std::chrono::duration<double>(CostMeter::Clock::now() - start).count();
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.cost.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    run.peakResidentKiB = usage.ru_maxrss;
    // A child killed at the limit by SIGKILL, signal 9, gives 128 + 9 = 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace kl720::bench
