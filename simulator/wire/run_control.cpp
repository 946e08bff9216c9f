#include "simulator/wire/run_control.h"

namespace kl720::sim {

namespace {

// A sleeping thread wakes some tens of microseconds after its time, and more on a virtual machine
// or a busy one: an answer would leave that much later than the instrument sends it. The sleep
// ends this much early and the rest is spun, so that a byte leaves on its time.
constexpr auto kSpunEnd = std::chrono::microseconds(200);

}  // namespace

void RunControl::requestStop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

void RunControl::requestPowerCycle() {
    std::unique_lock lock(mutex_);
    powerCycle_ = true;
    changed_.notify_all();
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

void RunControl::sleepUntilOnTime(TimePoint when) const {
    sleepUntil(when - kSpunEnd);
    while (std::chrono::steady_clock::now() < when) {
    }
    checkpoint();
}

void RunControl::sleepFor(std::chrono::milliseconds duration) const {
    sleepUntil(std::chrono::steady_clock::now() + duration);
}

}  // namespace kl720::sim
