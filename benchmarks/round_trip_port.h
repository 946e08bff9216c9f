#pragma once

#include <chrono>
#include <optional>

#include "link/forwarding_port.h"

namespace kl720::bench {

// Hands every call to the port in use and, once armed, times one round trip on the line: from
// the next byte written to the next byte read.
class RoundTripPort : public ForwardingPort {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RoundTripPort(SerialPort& line) : ForwardingPort(line, line.ticks()) {}

    void arm() {
        armed_ = true;
        sent_.reset();
        roundTrip_.reset();
    }
    // Nothing until the round trip is complete.
    std::optional<Clock::duration> roundTrip() const { return roundTrip_; }

    void writeByte(std::uint8_t byte) override {
        noteSent();
        ForwardingPort::writeByte(byte);
    }
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override {
        noteSent();
        ForwardingPort::writeBlock(count, bytes);
    }
    bool readByte(std::uint8_t& place) override {
        const bool received = ForwardingPort::readByte(place);
        if (received && sent_ && !roundTrip_) {
            roundTrip_ = Clock::now() - *sent_;
            armed_ = false;
        }
        return received;
    }

  private:
    void noteSent() {
        if (armed_ && !sent_) {
            sent_ = Clock::now();
        }
    }

    bool armed_ = false;
    std::optional<Clock::time_point> sent_;
    std::optional<Clock::duration> roundTrip_;
};

}  // namespace kl720::bench
