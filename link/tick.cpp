#include "link/tick.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include <time.h>

#include <cerrno>
#endif

namespace kl720 {

namespace {

#ifdef _WIN32
// The system's own tick: the millisecond count since start-up, wrapping after 49.7 days.
std::uint32_t monotonicMs() {
    return ::GetTickCount();
}

// Pauses from this length on sleep for most of their time instead of holding a core.
constexpr std::uint32_t kSleepingPauseMs = 10;
// What is left to spin at the end of a sleeping pause: more than the system's sleep may
// overshoot (the default timer resolution is 15.6 ms), so that the pause still ends on the tick
// it would end on as a busy wait.
constexpr std::uint32_t kSpunEndMs = 20;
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

#ifdef _WIN32
void SystemTick::pauseMs(std::uint32_t ms) {
    const Tick start = now();
    if (ms >= kSleepingPauseMs) {
        while (true) {
            const std::uint32_t elapsed = ticksBetween(start, now());
            if (elapsed + kSpunEndMs >= ms) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(ms - kSpunEndMs - elapsed));
        }
    }
    // The end is the tick's, as for every pause: more than `ms` have passed.
    while (ticksBetween(start, now()) <= ms) {
    }
}
#else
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
#endif

}  // namespace kl720
