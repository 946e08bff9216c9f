#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kl720::bench {

// The kl720sim program playing a bench of instruments on COM1 to COMn of a folder, as a
// production bench has them; started on construction, stopped by stop() or on destruction.
class SimulatorProcess {
  public:
    // Throws std::runtime_error when the program cannot start or its links do not come within a
    // few seconds.
    SimulatorProcess(const std::string& program, const std::string& folder, int instruments);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Processor time the program has taken so far, every instrument's thread included.
    double cpuSeconds() const;
    // Ends it with SIGTERM; true when it saw no protocol violation. Its output stays in the log.
    bool stop();
    const std::string& logPath() const { return log_; }

  private:
    pid_t pid_ = -1;
    std::string log_;
};

// kl720sim: $KL720_SIMULATOR, or else simulator/kl720sim of the build folder that holds this
// benchmark; none when neither is there.
std::optional<std::string> simulatorProgram();

}  // namespace kl720::bench
