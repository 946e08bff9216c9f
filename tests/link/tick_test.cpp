#include "link/tick.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/link/whole_pauses.h"

// The system's tick and its pauses, on every platform (the Windows build runs these under Wine).

namespace kl720 {
namespace {

// Pauses sleep; they still end only once the tick has moved on by more than the pause, as the
// busy wait does, whatever the sleep's own rounding, from the shortest pause to the long ones.
TEST(SystemTickPause, EndsOnTheTickAsTheBusyWaitDoes) {
    // Starting below the wrap, just at it and on zero.
    for (const Tick first : {0xFFFFFFFFu - 20, 0xFFFFFFFFu, 0u}) {
        for (const std::uint32_t ms : {0u, 1u, 2u, 9u, 10u, 11u, 25u, 50u}) {
            SystemTick ticks(first);
            const Tick start = ticks.now();
            ticks.pauseMs(ms);
            EXPECT_GT(ticksBetween(start, ticks.now()), ms) << ms << " ms from " << first;
        }
    }
}

// The instrument needs its pauses whole: one cut short in real time is a fault on the line,
// whatever the tick said.
TEST(SystemTickPause, NeverEndsBeforeItsTimeInRealTime) {
    test::expectPausesNeverEndEarlyInRealTime();
}

// A tick that moves in steps of a system timer's period (15.6 ms) would end a 1 ms pause
// anywhere between nothing and 16 ms: the tick must count single milliseconds. A reading that a
// busy machine delays may skip some; a coarse tick never moves by one.
TEST(SystemTick, CountsSingleMilliseconds) {
    using Clock = std::chrono::steady_clock;
    SystemTick ticks;
    int stepsOfOne = 0;
    Tick last = ticks.now();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < end) {
        const Tick now = ticks.now();
        stepsOfOne += ticksBetween(last, now) == 1 ? 1 : 0;
        last = now;
    }
    EXPECT_GE(stepsOfOne, 10);
}

}  // namespace
}  // namespace kl720
