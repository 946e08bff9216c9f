#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kl720::sim {

// Thrown inside the instrument's thread when it must drop what it is doing: stop, or the
// operator's power cycle.
struct Interrupted {};

// The requests that reach the instrument's thread from outside, and the sleeps that they cut
// short. Every wait of the instrument goes through here, so that stop() and powerCycle() take
// effect within one short poll.
class RunControl {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void requestStop();
    // Returns once the instrument's thread has carried the power cycle out.
    void requestPowerCycle();
    // Called by the instrument's thread after it has returned to the ROM loader.
    void powerCycleDone();
    void clear();

    bool stopRequested() const;

    // Throws Interrupted when a stop or a power cycle is pending.
    void checkpoint() const;
    // Sleeps until `when`, or as much later as the system wakes the thread; throws Interrupted
    // as soon as a request comes.
    void sleepUntil(TimePoint when) const;
    // Returns at `when`, not later by the system's wake-up latency: the last stretch is spun.
    // Throws Interrupted as soon as a request comes while it sleeps, and when one is pending at
    // the end.
    void sleepUntilOnTime(TimePoint when) const;
    void sleepFor(std::chrono::milliseconds duration) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;
    bool powerCycle_ = false;
};

}  // namespace kl720::sim
