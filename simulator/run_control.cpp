/*
 * Lets one thread interrupt another through two flags, stop and power cycle, guarded by one mutex.
 * Setting either wakes the sleepers, which leave by throwing Interrupted; code that does not sleep
 * has to call checkpoint to notice.
 */
#include "simulator/run_control.h"

namespace kl720::sim {

void RunControl::requestStop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

void RunControl::requestPowerCycle() {
    std::unique_lock lock(mutex_);
    powerCycle_ = true;
    changed_.notify_all();
    // The wait releases the mutex, so that powerCycleDone can take it. A stop ends the wait too,
    // as the power cycle may then never be carried out.
    changed_.wait(lock, [this] { return !powerCycle_ || stop_; });
}

void RunControl::powerCycleDone() {
    std::lock_guard lock(mutex_);
    powerCycle_ = false;
    changed_.notify_all();
}

void RunControl::clear() {
    std::lock_guard lock(mutex_);
    stop_ = false;
    powerCycle_ = false;
    changed_.notify_all();
}

bool RunControl::stopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void RunControl::checkpoint() const {
    std::lock_guard lock(mutex_);
    if (stop_ || powerCycle_) {
        throw Interrupted{};
    }
}

void RunControl::sleepUntil(TimePoint when) const {
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, when, [this] { return stop_ || powerCycle_; })) {
        throw Interrupted{};
    }
}

void RunControl::sleepFor(std::chrono::milliseconds duration) const {
    sleepUntil(std::chrono::steady_clock::now() + duration);
}

}  // namespace kl720::sim
