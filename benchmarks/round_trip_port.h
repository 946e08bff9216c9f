#pragma once

#include <chrono>
#include <optional>

#include "link/serial_port.h"

namespace kl720::bench {

// Hands every call to the port in use and, once armed, times one round trip on the line: from
// the next byte written to the next byte read.
class RoundTripPort : public SerialPort {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RoundTripPort(SerialPort& line) : SerialPort(line.ticks()), line_(line) {}

    void arm() {
        armed_ = true;
        sent_.reset();
        roundTrip_.reset();
    }
    // Nothing until the round trip is complete.
    std::optional<Clock::duration> roundTrip() const { return roundTrip_; }

    void close() override { line_.close(); }
    bool isOpen() const override { return line_.isOpen(); }
    std::string deviceForPort(int portNumber) const override {
        return line_.deviceForPort(portNumber);
    }
    void writeByte(std::uint8_t byte) override {
        noteSent();
        line_.writeByte(byte);
    }
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override {
        noteSent();
        line_.writeBlock(count, bytes);
    }
    bool readByte(std::uint8_t& place) override {
        const bool received = line_.readByte(place);
        if (received && sent_ && !roundTrip_) {
            roundTrip_ = Clock::now() - *sent_;
            armed_ = false;
        }
        return received;
    }
    bool setBaudRate(std::uint32_t bitsPerSecond) override {
        return line_.setBaudRate(bitsPerSecond);
    }
    bool setParity(std::uint8_t code) override { return line_.setParity(code); }
    bool setByteSize(std::uint8_t dataBits) override { return line_.setByteSize(dataBits); }
    bool setStopBits(std::uint8_t code) override { return line_.setStopBits(code); }

  protected:
    PortOpening openHandle(const std::string& device) override { return line_.openDevice(device); }

  private:
    void noteSent() {
        if (armed_ && !sent_) {
            sent_ = Clock::now();
        }
    }

    SerialPort& line_;
    bool armed_ = false;
    std::optional<Clock::time_point> sent_;
    std::optional<Clock::duration> roundTrip_;
};

}  // namespace kl720::bench
