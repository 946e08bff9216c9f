#include "link/tick.h"

#include <chrono>

namespace kl720 {

namespace {
std::uint32_t monotonicMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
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

}  // namespace kl720
