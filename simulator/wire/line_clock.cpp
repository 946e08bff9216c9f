#include "simulator/wire/line_clock.h"

#include <algorithm>

namespace kl720::sim {

LineClock::Duration LineClock::byteTime(unsigned bitsPerSecond) {
    if (bitsPerSecond == 0) {
        return Duration::zero();
    }
    const auto nanoseconds = std::chrono::nanoseconds(11LL * 1'000'000'000LL / bitsPerSecond);
    return std::chrono::duration_cast<Duration>(nanoseconds);
}

void LineClock::noteLineEmpty(TimePoint when) {
    lastEmpty_ = std::max(lastEmpty_, when);
}

void LineClock::noteEvent(TimePoint when) {
    instrumentTime_ = std::max(instrumentTime_, when);
}

LineClock::TimePoint LineClock::arrival(Duration byteTime) {
    // The PC starts a byte no earlier than the end of its previous one, than the moment the
    // instrument's last byte reached it (it answers what it has received) and than the last
    // moment the line was seen empty.
    const TimePoint start = std::max({lastArrival_, lastDeparture_, lastReachedPc_, lastEmpty_});
    lastArrival_ = start + byteTime;
    instrumentTime_ = std::max(instrumentTime_, lastArrival_);
    return lastArrival_;
}

LineClock::TimePoint LineClock::departure(Duration byteTime) {
    lastDeparture_ = std::max(instrumentTime_, lastDeparture_) + byteTime;
    return lastDeparture_;
}

void LineClock::noteReachedPc(TimePoint when) {
    lastReachedPc_ = std::max(lastReachedPc_, when);
}

LineClock::TimePoint LineClock::pause(Duration duration) {
    instrumentTime_ = std::max(instrumentTime_, lastDeparture_) + duration;
    return instrumentTime_;
}

void LineClock::reset(TimePoint now) {
    lastArrival_ = now;
    lastDeparture_ = now;
    lastReachedPc_ = now;
    lastEmpty_ = now;
    instrumentTime_ = now;
}

}  // namespace kl720::sim
