#pragma once

// How a Windows thread waits for a moment of the performance counter without holding a core, on
// every Windows from XP SP3 on.

#include <cstdint>

namespace kl720::win32 {

// The timer a thread's pauses sleep on; the thread's first pause chooses it, and it serves the
// thread's pauses until the thread ends.
enum class PauseTimer {
    // A waitable timer made with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 and
    // later): it wakes the thread within a fraction of a millisecond of its due time, and the pause
    // spins its last half millisecond.
    HighResolution,
    // Where that timer is refused (Windows 7 to 10 1709) or its function is missing (XP): a plain
    // waitable timer with the system's timer period at 1 ms, taken at the thread's first pause and
    // given back when the thread ends. The timer then wakes the thread at most one period after its
    // due time, and the pause spins at most its last period: 1 ms.
    SystemPeriod,
};

// Returns once the performance counter (performance_counter_win32.h) has reached `end`, never
// before; asleep on the thread's timer until just before it, spinning the rest.
void waitForCounter(std::int64_t end);

// The timer the calling thread's pauses sleep on (it is chosen here when the thread has not paused
// yet).
PauseTimer threadPauseTimer();

// The one way to run the pauses without the high-resolution timer where the system has it, for
// the tests and the benchmark: a thread that starts its pauses while the environment variable
// KL720_PAUSE_TIMER is "system-period" takes the timer that older systems leave it. Any other
// value, or none, leaves the choice to the system.
inline constexpr const char* kPauseTimerVariable = "KL720_PAUSE_TIMER";
inline constexpr const char* kSystemPeriodChoice = "system-period";

}  // namespace kl720::win32
