#include "link/tick.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>

// Windows 10 (1803) and later; older headers lack the name. An older system refuses the flag,
// and the pause then sleeps on the system's plain sleep.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#else
#include <time.h>

#include <cerrno>
#endif

namespace kl720 {

namespace {

#ifdef _WIN32
// The performance counter: a count that moves on many times a millisecond, at a frequency fixed
// at start-up. The system's own millisecond count (GetTickCount) moves in steps of about 16 ms,
// which would let a pause end up to a step early or late in real time.
std::int64_t counterFrequency() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}

std::int64_t counterNow() {
    LARGE_INTEGER value{};
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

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

// The thread's high-resolution waitable timer, where the system has them; none otherwise.
class SleepTimer {
  public:
    SleepTimer()
        : handle_(::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS)) {}
    ~SleepTimer() {
        if (handle_ != nullptr) {
            ::CloseHandle(handle_);
        }
    }
    SleepTimer(const SleepTimer&) = delete;
    SleepTimer& operator=(const SleepTimer&) = delete;

    // Sleeps about `counts` of the counter; false when the timer cannot.
    bool sleepFor(std::int64_t counts) {
        if (handle_ == nullptr) {
            return false;
        }
        LARGE_INTEGER due{};
        due.QuadPart = -(counts * 10'000'000 / counterFrequency());  // relative, in 100 ns
        return ::SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) &&
               ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
    }

  private:
    HANDLE handle_;
};

// What is left to spin at the end of a pause: more than the timer's sleep overshoots, so that
// the pause ends on its tick and not later. Without such a timer the system's sleep is only as
// fine as its 15.6 ms period.
constexpr std::int64_t kFineSpinMicroseconds = 500;
constexpr std::uint32_t kCoarseSpinMs = 20;

// Waits until the counter reaches the start of millisecond `ms64`: asleep for most of the time,
// spinning the end.
void sleepUntilMs(std::uint64_t ms64) {
    static thread_local SleepTimer timer;
    const std::int64_t end = counterAtMs(ms64);
    const std::int64_t frequency = counterFrequency();
    const std::int64_t fineSpin = kFineSpinMicroseconds * frequency / 1'000'000;
    const std::int64_t left = end - counterNow();
    if (left > fineSpin && !timer.sleepFor(left - fineSpin)) {
        const std::int64_t leftMs = left * 1000 / frequency;
        if (leftMs > kCoarseSpinMs) {
            ::Sleep(static_cast<DWORD>(leftMs - kCoarseSpinMs));
        }
    }
    while (counterNow() < end) {
        ::YieldProcessor();
    }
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
