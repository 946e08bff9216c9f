#pragma once

#include <cstdint>

#include "link/tick.h"

namespace kl720 {

// A pause that keeps the thread busy until more than `ms` have passed on the tick; a pause of
// 0 lasts until the tick has moved on once.
inline void busyWaitMs(TickSource& ticks, std::uint32_t ms) {
    const Tick start = ticks.now();
    while (ticksBetween(start, ticks.now()) <= ms) {
    }
}

}  // namespace kl720
