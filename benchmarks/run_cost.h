#pragma once

#include <sys/resource.h>

#include <chrono>

namespace kl720::bench {

// What one run cost: its wall time and the processor time of the whole process over it (every
// thread: the run, the window's GUI thread and the simulated instrument's).
struct RunCost {
    double wallSeconds = 0;
    double cpuSeconds = 0;

    double cpuShare() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0; }
};

// User and system time of the process so far.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Started on construction; cost() reads both clocks.
class CostMeter {
  public:
    using Clock = std::chrono::steady_clock;

    CostMeter() : wallStart_(Clock::now()), cpuStart_(processCpuSeconds()) {}

    Clock::time_point started() const { return wallStart_; }

    RunCost cost() const {
        return {std::chrono::duration<double>(Clock::now() - wallStart_).count(),
                processCpuSeconds() - cpuStart_};
    }

  private:
    Clock::time_point wallStart_;
    double cpuStart_;
};

}  // namespace kl720::bench
