#include "link/tick.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <thread>

namespace kl720 {

namespace {

#ifdef _WIN32
// The system's own tick: the millisecond count since start-up, wrapping after 49.7 days.
std::uint32_t monotonicMs() {
    return ::GetTickCount();
}
#else
std::uint32_t monotonicMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
#endif

// Pauses from this length on sleep for most of their time instead of holding a core.
constexpr std::uint32_t kSleepingPauseMs = 10;
// What is left to spin at the end of a sleeping pause: more than the system's sleep may
// overshoot, so that the pause still ends on the tick it would end on as a busy wait.
#ifdef _WIN32
constexpr std::uint32_t kSpunEndMs = 20;  // the default timer resolution is 15.6 ms
#else
constexpr std::uint32_t kSpunEndMs = 2;
#endif

}  // namespace

void TickSource::pauseMs(std::uint32_t ms) {
    const Tick start = now();
    while (ticksBetween(start, now()) <= ms) {
    }
}

SystemTick::SystemTick() : offset_(0) {}

SystemTick::SystemTick(Tick firstTick) : offset_(firstTick - monotonicMs()) {}

Tick SystemTick::now() {
    return monotonicMs() + offset_;
}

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

}  // namespace kl720
