#include "link/pause_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "link/performance_counter_win32.h"

// Windows 10 (1803) and later; older headers lack the name. An older system refuses the flag.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kl720::win32 {

namespace {

// What the high-resolution timer's wake-up may be late by: the pause spins that much at its end.
constexpr std::int64_t kHighResolutionSpinMicroseconds = 500;
// The system's period when it keeps its own (15.625 ms), rounded up.
constexpr UINT kDefaultPeriodMs = 16;

using CreateWaitableTimerExFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD, DWORD);

// CreateWaitableTimerExW comes with Vista: looked up rather than imported, so that the programs
// load on XP.
CreateWaitableTimerExFunction createWaitableTimerEx() {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return nullptr;
    }
    // Through the one function type that GCC lets stand for any other.
    return reinterpret_cast<CreateWaitableTimerExFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "CreateWaitableTimerExW")));
}

bool environmentAsksForSystemPeriod() {
    const char* choice = std::getenv(kPauseTimerVariable);
    return choice != nullptr && std::strcmp(choice, kSystemPeriodChoice) == 0;
}

HANDLE highResolutionTimer() {
    const CreateWaitableTimerExFunction create = createWaitableTimerEx();
    if (create == nullptr || environmentAsksForSystemPeriod()) {
        return nullptr;
    }
    return create(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
}

// The finest period the system's timer takes, 1 ms where it can.
UINT finestPeriodMs() {
    TIMECAPS caps{};
    if (::timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR || caps.wPeriodMin == 0) {
        return 1;
    }
    return caps.wPeriodMin;
}

// The system's timer at its finest period for as long as this lives: held over all of a thread's
// pauses rather than asked for around each one, so that a run of thousands of 1 ms pauses does not
// switch the system's clock interrupt back and forth twice a pause.
class FinePeriod {
  public:
    FinePeriod() : periodMs_(finestPeriodMs()) {
        if (::timeBeginPeriod(periodMs_) != TIMERR_NOERROR) {
            periodMs_ = 0;
        }
    }
    ~FinePeriod() {
        if (periodMs_ != 0) {
            ::timeEndPeriod(periodMs_);
        }
    }
    FinePeriod(const FinePeriod&) = delete;
    FinePeriod& operator=(const FinePeriod&) = delete;

    // The period in force, at least: the system's own when it did not take a finer one.
    UINT periodMs() const { return periodMs_ != 0 ? periodMs_ : kDefaultPeriodMs; }

  private:
    UINT periodMs_;
};

// The thread's timer and what is left to spin after it.
class ThreadTimer {
  public:
    ThreadTimer() : handle_(highResolutionTimer()) {
        if (handle_ != nullptr) {
            kind_ = PauseTimer::HighResolution;
            spinCounts_ = countsOfMicroseconds(kHighResolutionSpinMicroseconds);
            return;
        }
        kind_ = PauseTimer::SystemPeriod;
        period_.emplace();
        handle_ = ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
        // The plain timer wakes the thread within one period after its due time: due one period
        // before the end, it wakes the thread before the end, which the spin then waits for. A
        // thread that the system runs late still ends within the tick the pause promised, which
        // lasts a millisecond from the end.
        spinCounts_ = countsOfMicroseconds(period_->periodMs() * 1000);
    }
    ~ThreadTimer() {
        if (handle_ != nullptr) {
            ::CloseHandle(handle_);
        }
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    PauseTimer kind() const { return kind_; }

    // Asleep until at most the spin's length before `end`; then the spin up to it.
    void waitFor(std::int64_t end) {
        for (std::int64_t left = end - counterNow(); left > spinCounts_;
             left = end - counterNow()) {
            sleepFor(left - spinCounts_);
        }
        while (counterNow() < end) {
            YieldProcessor();  // unqualified: on 32-bit Windows it is a macro of inline assembly
        }
    }

  private:
    // Sleeps about `counts` of the counter, on the timer or, should the system fail it, in whole
    // milliseconds of the system's sleep, rounded down.
    void sleepFor(std::int64_t counts) {
        LARGE_INTEGER due{};
        due.QuadPart = -(counts * 10'000'000 / counterFrequency());  // relative, in 100 ns
        if (handle_ != nullptr && ::SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) &&
            ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0) {
            return;
        }
        ::Sleep(static_cast<DWORD>(counts * 1000 / counterFrequency()));
    }

    HANDLE handle_;
    PauseTimer kind_ = PauseTimer::HighResolution;
    std::int64_t spinCounts_ = 0;
    std::optional<FinePeriod> period_;
};

ThreadTimer& threadTimer() {
    static thread_local ThreadTimer timer;
    return timer;
}

}  // namespace

void waitForCounter(std::int64_t end) {
    threadTimer().waitFor(end);
}

PauseTimer threadPauseTimer() {
    return threadTimer().kind();
}

}  // namespace kl720::win32
