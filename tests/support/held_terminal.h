#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace kl720::test {

// A pseudo-terminal whose device side another process holds: `sleep`, started with the device as
// its descriptor 3, in exclusive mode (TIOCEXCL) when asked, as a terminal program or a modem
// service holds an adapter. This process keeps only the other end.
class HeldTerminal {
  public:
    explicit HeldTerminal(bool exclusive) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("posix_openpt failed");
        }
        device_ = ::ptsname(master_);
        const int held = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (held < 0 || (exclusive && ::ioctl(held, TIOCEXCL) != 0)) {
            throw std::runtime_error("cannot hold " + device_);
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, held, 3);
        char program[] = "sleep";
        char seconds[] = "120";
        char* argv[] = {program, seconds, nullptr};
        const int spawned = ::posix_spawnp(&holder_, "sleep", &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(held);
        if (spawned != 0) {
            throw std::runtime_error("cannot start sleep");
        }
        waitForExec();
    }
    ~HeldTerminal() {
        ::kill(holder_, SIGKILL);
        ::waitpid(holder_, nullptr, 0);
        ::close(master_);
    }
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;

    const std::string& device() const { return device_; }
    pid_t holder() const { return holder_; }

  private:
    // The descriptor is the holder's from the spawn on; its name shows once it has become sleep.
    void waitForExec() const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            std::ifstream comm("/proc/" + std::to_string(holder_) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "sleep") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        throw std::runtime_error("sleep did not start");
    }

    int master_ = -1;
    std::string device_;
    pid_t holder_ = -1;
};

}  // namespace kl720::test
