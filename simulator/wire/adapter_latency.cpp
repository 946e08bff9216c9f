/*
 * Rounds a byte's departure up to the adapter's next delivery time.
 */
#include "simulator/wire/adapter_latency.h"

namespace kl720::sim {

AdapterLatency::AdapterLatency(unsigned periodMs)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(periodMs))) {}

AdapterLatency::TimePoint AdapterLatency::delivery(TimePoint departure) const {
    if (!holdsBack()) {
        return departure;
    }
    if (departure <= origin_) {
        return origin_;
    }
    const Clock::duration sinceOrigin = departure - origin_;
    // Rounds up, yet leaves exact grid points alone: with a 16 ms period, 17 ms gives 2 periods,
    // so 32 ms, while 16 ms stays at 16.
    const auto periodsUp = (sinceOrigin + period_ - Clock::duration(1)) / period_;
    return origin_ + periodsUp * period_;
}

}  // namespace kl720::sim
