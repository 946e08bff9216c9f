#pragma once

#include <cstdint>

namespace kl720 {

// The system's millisecond tick: unsigned 32-bit, wrapping after about 49.7 days.
using Tick = std::uint32_t;

// Elapsed time between two ticks, taken modulo 2^32 so that a wrap in between changes nothing.
inline std::uint32_t ticksBetween(Tick start, Tick now) {
    return now - start;
}

// The one seam for time: everything that pauses or waits reads the tick through this.
class TickSource {
  public:
    virtual ~TickSource() = default;
    virtual Tick now() = 0;
    // Returns once more than `ms` have passed on the tick; a pause of 0 lasts until the tick has
    // moved on once. Every tick says how it waits: with no default to fall back on, a tick that
    // wraps another cannot hold a core reading it where the wrapped tick would sleep.
    virtual void pauseMs(std::uint32_t ms) = 0;
};

// A pause that reads the tick until more than `ms` have passed on it, keeping the thread busy:
// for a tick that has no better way to wait.
void spinPastMs(TickSource& ticks, std::uint32_t ms);

// The monotonic clock in whole milliseconds (on Windows, the performance counter's), shifted so
// that the first reading is `firstTick` (a test can start just below the wrap).
class SystemTick : public TickSource {
  public:
    SystemTick();
    explicit SystemTick(Tick firstTick);
    Tick now() override;
    // Ends on the same tick as a busy wait, so never before its time in real time, without
    // holding a core: it sleeps until the tick reaches its end (on Windows, until at most 1 ms
    // before it, and spins the rest: link/pause_win32.h).
    void pauseMs(std::uint32_t ms) override;

  private:
    std::uint32_t offset_;
};

}  // namespace kl720
