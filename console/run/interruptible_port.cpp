#include "console/run/interruptible_port.h"

#include <algorithm>

namespace kl720 {

namespace {

// Longer than the longest limit of the protocol (10 s) and far below the tick's wrap.
constexpr Tick kLeapMs = 1u << 24;

}  // namespace

Tick InterruptibleTick::now() {
    if (interrupted_) {
        leap_ += kLeapMs;
    }
    return clock_.now() + leap_;
}

void InterruptibleTick::pauseMs(std::uint32_t ms) {
    const Tick start = clock_.now();
    while (!interrupted_) {
        const std::uint32_t elapsed = ticksBetween(start, clock_.now());
        if (elapsed > ms) {
            return;
        }
        // The last slice ends, on the wrapped clock, once more than `ms` have passed since start.
        clock_.pauseMs(std::min(ms - elapsed, kSliceMs));
    }
}

void InterruptiblePort::writeByte(std::uint8_t byte) {
    if (!interrupted_) {
        ForwardingPort::writeByte(byte);
    }
}

void InterruptiblePort::writeBlock(std::size_t count, const std::uint8_t* bytes) {
    if (!interrupted_) {
        ForwardingPort::writeBlock(count, bytes);
    }
}

bool InterruptiblePort::readByte(std::uint8_t& place) {
    return !interrupted_ && ForwardingPort::readByte(place);
}

}  // namespace kl720
