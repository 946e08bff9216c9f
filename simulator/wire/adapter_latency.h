#pragma once

#include <chrono>

namespace kl720::sim {

// A USB serial adapter between the instrument and the PC. It hands what it has received to the PC
// only when its latency timer fires, on a fixed grid (16 ms on common adapters, 1 ms when set to
// low latency): a byte reaches the PC at the first grid point at or after the moment its last stop
// bit left the instrument, and every byte of one grid period reaches it together. The PC's bytes
// to the instrument are not held back.
class AdapterLatency {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // A period of 0: no adapter, every byte reaches the PC as it leaves.
    explicit AdapterLatency(unsigned periodMs);

    // The grid counts from `origin`: the simulator's start.
    void start(TimePoint origin) { origin_ = origin; }
    bool holdsBack() const { return period_ != Clock::duration::zero(); }
    // When a byte that left the instrument at `departure` reaches the PC.
    TimePoint delivery(TimePoint departure) const;

  private:
    Clock::duration period_;
    TimePoint origin_{};
};

}  // namespace kl720::sim
