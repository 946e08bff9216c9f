#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "link/tick.h"

namespace kl720::test {

// The instrument needs its pauses whole: three rounds of the system tick's pauses, from the
// shortest to past two system timer periods, each at least as long in real time as asked.
inline void expectPausesNeverEndEarlyInRealTime() {
    using Clock = std::chrono::steady_clock;
    SystemTick ticks;
    for (int round = 0; round < 3; ++round) {
        for (const std::uint32_t ms : {1u, 2u, 3u, 10u, 15u, 16u, 17u, 20u, 33u}) {
            const Clock::time_point before = Clock::now();
            ticks.pauseMs(ms);
            const auto lasted = Clock::now() - before;
            EXPECT_GE(lasted, std::chrono::milliseconds(ms))
                << ms << " ms lasted "
                << std::chrono::duration_cast<std::chrono::microseconds>(lasted).count() << " us";
        }
    }
}

}  // namespace kl720::test
