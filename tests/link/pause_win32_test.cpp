// The Windows pauses both ways: on the high-resolution waitable timer, and on the plain one with
// the system's timer period at 1 ms that older systems leave them (through the environment
// variable of link/pause_win32.h). The Windows build runs these under Wine, which has both.
#ifdef _WIN32

#include "link/pause_win32.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "link/performance_counter_win32.h"
#include "link/tick.h"
#include "tests/link/whole_pauses.h"

namespace kl720 {
namespace {

using win32::PauseTimer;

// Runs `body` on a thread of its own whose pauses sleep on `timer` where the system has it: the
// thread's first pause chooses, while the variable says so.
void onThreadWith(PauseTimer timer, const std::function<void()>& body) {
    const std::string variable = std::string(win32::kPauseTimerVariable) + "=";
    const std::string chosen =
        variable + (timer == PauseTimer::SystemPeriod ? win32::kSystemPeriodChoice : "");
    ASSERT_EQ(_putenv(chosen.c_str()), 0);
    std::thread thread([&] {
        const PauseTimer taken = win32::threadPauseTimer();
        ASSERT_EQ(_putenv(variable.c_str()), 0);  // "NAME=" takes the variable away
        if (timer == PauseTimer::HighResolution && taken != timer) {
            GTEST_SKIP() << "this Windows refuses the high-resolution timer";
        }
        ASSERT_EQ(taken, timer);
        body();
    });
    thread.join();
}

class PauseTimerTest : public testing::TestWithParam<PauseTimer> {};

// A pause ends on the tick a busy wait would end on, from the shortest pause to the long ones,
// starting below the tick's wrap, just at it and on zero.
TEST_P(PauseTimerTest, EndsOnTheTickAsTheBusyWaitDoes) {
    onThreadWith(GetParam(), [] {
        for (const Tick first : {0xFFFFFFFFu - 20, 0xFFFFFFFFu, 0u}) {
            for (const std::uint32_t ms : {0u, 1u, 2u, 3u, 9u, 16u, 17u, 25u, 50u}) {
                SystemTick ticks(first);
                const Tick start = ticks.now();
                ticks.pauseMs(ms);
                EXPECT_GT(ticksBetween(start, ticks.now()), ms) << ms << " ms from " << first;
            }
        }
    });
}

// However the timer wakes the thread, the pause is whole in real time.
TEST_P(PauseTimerTest, NeverEndsBeforeItsTimeInRealTime) {
    onThreadWith(GetParam(), [] { test::expectPausesNeverEndEarlyInRealTime(); });
}

// The wait for a moment of the counter returns at it or after it, whether the moment lies inside
// the last spin, just beyond it, or a system period or more away; one already past returns.
TEST_P(PauseTimerTest, TheWaitForTheCounterNeverReturnsEarly) {
    onThreadWith(GetParam(), [] {
        for (const std::int64_t microseconds :
             {-1000, 0, 200, 499, 501, 900, 999, 1001, 1500, 2000, 2500, 15600, 40000}) {
            const std::int64_t end =
                win32::counterNow() + win32::countsOfMicroseconds(microseconds);
            win32::waitForCounter(end);
            EXPECT_GE(win32::counterNow(), end) << microseconds << " us";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(SystemTickWin32, PauseTimerTest,
                         testing::Values(PauseTimer::HighResolution, PauseTimer::SystemPeriod),
                         [](const testing::TestParamInfo<PauseTimer>& info) {
                             return info.param == PauseTimer::HighResolution
                                        ? std::string("HighResolutionTimer")
                                        : std::string("SystemPeriodTimer");
                         });

// The choice is the thread's own: another thread started meanwhile keeps the system's.
TEST(SystemTickWin32Pause, TheChoiceStaysWithTheThreadThatMadeIt) {
    const PauseTimer mainThread = win32::threadPauseTimer();
    onThreadWith(PauseTimer::SystemPeriod, [mainThread] {
        PauseTimer other = PauseTimer::SystemPeriod;
        std::thread([&other] { other = win32::threadPauseTimer(); }).join();
        EXPECT_EQ(other, mainThread);
        EXPECT_EQ(win32::threadPauseTimer(), PauseTimer::SystemPeriod);
    });
}

}  // namespace
}  // namespace kl720

#endif
