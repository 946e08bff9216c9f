#include "link/tick.h"

#ifdef _WIN32
#include <cstdint>

#include "link/pause_win32.h"
#include "link/performance_counter_win32.h"
#else
#include <time.h>

#include <cerrno>
#endif

namespace kl720 {

namespace {

#ifdef _WIN32
using win32::counterFrequency;
using win32::counterNow;

// The counter in whole milliseconds since its origin, as a 64-bit count.
std::uint64_t monotonicMs64() {
    const std::int64_t count = counterNow();
    const std::int64_t frequency = counterFrequency();
    return static_cast<std::uint64_t>((count / frequency) * 1000 +
                                      (count % frequency) * 1000 / frequency);
}

// The first counter value that reads as millisecond `ms64`.
std::int64_t counterAtMs(std::uint64_t ms64) {
    const std::int64_t frequency = counterFrequency();
    const auto seconds = static_cast<std::int64_t>(ms64 / 1000u);
    const auto rest = static_cast<std::int64_t>(ms64 % 1000u);
    return seconds * frequency + (rest * frequency + 999) / 1000;
}

std::uint32_t monotonicMs() {
    return static_cast<std::uint32_t>(monotonicMs64());
}

// Waits until the counter reaches the start of millisecond `ms64` (pause_win32.h says how).
void sleepUntilMs(std::uint64_t ms64) {
    win32::waitForCounter(counterAtMs(ms64));
}
#else
// The monotonic clock in whole milliseconds since its origin, as a 64-bit count.
std::uint64_t monotonicMs64() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
}

std::uint32_t monotonicMs() {
    return static_cast<std::uint32_t>(monotonicMs64());
}

// Sleeps until the monotonic clock reaches the start of millisecond `ms64`.
void sleepUntilMs(std::uint64_t ms64) {
    timespec edge{};
    edge.tv_sec = static_cast<time_t>(ms64 / 1000u);
    edge.tv_nsec = static_cast<long>(ms64 % 1000u) * 1'000'000L;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &edge, nullptr) == EINTR) {
    }
}
#endif

}  // namespace

void spinPastMs(TickSource& ticks, std::uint32_t ms) {
    const Tick start = ticks.now();
    while (ticksBetween(start, ticks.now()) <= ms) {
    }
}

SystemTick::SystemTick() : offset_(0) {}

SystemTick::SystemTick(Tick firstTick) : offset_(firstTick - monotonicMs()) {}

Tick SystemTick::now() {
    return monotonicMs() + offset_;
}

// The tick is the monotonic clock's millisecond count, so the moment it reaches its end value is
// known to the nanosecond: the pause sleeps until that moment instead of holding a core. A 1 ms
// pause that spins keeps a processor from the system's own work, such as the pseudo-terminal's
// or the driver's delivery of the instrument's answer, on a machine with few of them.
void SystemTick::pauseMs(std::uint32_t ms) {
    const Tick start = now();
    while (true) {
        const std::uint64_t clockMs = monotonicMs64();
        const std::uint32_t elapsed =
            ticksBetween(start, static_cast<std::uint32_t>(clockMs) + offset_);
        if (elapsed > ms) {
            return;  // the end is the tick's, as for every pause: more than `ms` have passed
        }
        // A sleep that the system refuses leaves this loop a busy wait on the tick.
        sleepUntilMs(clockMs + (ms + 1u - elapsed));
    }
}

}  // namespace kl720
