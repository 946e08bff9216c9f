#include "console/interruptible_port.h"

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
