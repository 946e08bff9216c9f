#pragma once

#include <chrono>

namespace kl720::sim {

// The timing of a real serial wire, kept for a pseudo-terminal that passes bytes at once. A byte
// from the PC counts as arrived once its last stop bit would have come in; a byte to the PC
// leaves once the line is free and what it answers has arrived. The instrument's own time runs
// on these events and on its deliberate pauses, not on when its thread happens to be scheduled,
// so that a busy machine delays the bytes without stretching the figures.
class LineClock {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Duration = Clock::duration;

    // Eleven bit times: start bit, 8 data bits, two stop bits. Zero for an unknown rate.
    static Duration byteTime(unsigned bitsPerSecond);

    // The line was seen empty at `when`: whatever comes next was written after it.
    void noteLineEmpty(TimePoint when);
    // Something happened at `when` outside the line's timing (a byte at an unknown rate).
    void noteEvent(TimePoint when);
    // A byte taken from the line: when it has arrived in full.
    TimePoint arrival(Duration byteTime);
    // A byte to send: when its last stop bit has left.
    TimePoint departure(Duration byteTime);
    // The instrument's byte reached the PC at `when`, later than it left when an adapter held it
    // back: the PC answers only after that.
    void noteReachedPc(TimePoint when);
    // The instrument waits `duration` (an erase, a late answer) before its next byte.
    TimePoint pause(Duration duration);
    void reset(TimePoint now);

  private:
    TimePoint lastArrival_{};
    TimePoint lastDeparture_{};
    TimePoint lastReachedPc_{};
    TimePoint lastEmpty_{};
    TimePoint instrumentTime_{};
};

}  // namespace kl720::sim
