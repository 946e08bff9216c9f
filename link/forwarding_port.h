#pragma once

#include "link/serial_port.h"

namespace kl720 {

// A port that passes every call on to the port it wraps: the base of the decorators (the
// console's trace and interruption, the benchmarks' round-trip timer), which change only the
// calls they are about. Its own tick source is the one the runs read.
class ForwardingPort : public SerialPort {
  public:
    ForwardingPort(SerialPort& wrapped, TickSource& ticks) : SerialPort(ticks), wrapped_(wrapped) {}

    void close() override { wrapped_.close(); }
    bool isOpen() const override { return wrapped_.isOpen(); }
    bool heldPortGone() const override { return wrapped_.heldPortGone(); }
    std::string deviceForPort(int portNumber) const override {
        return wrapped_.deviceForPort(portNumber);
    }

    void writeByte(std::uint8_t byte) override { wrapped_.writeByte(byte); }
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override {
        wrapped_.writeBlock(count, bytes);
    }
    bool readByte(std::uint8_t& place) override { return wrapped_.readByte(place); }

    bool setBaudRate(std::uint32_t bitsPerSecond) override {
        return wrapped_.setBaudRate(bitsPerSecond);
    }
    bool setParity(std::uint8_t code) override { return wrapped_.setParity(code); }
    bool setByteSize(std::uint8_t dataBits) override { return wrapped_.setByteSize(dataBits); }
    bool setStopBits(std::uint8_t code) override { return wrapped_.setStopBits(code); }

  protected:
    PortOpening openHandle(const std::string& device) override {
        return wrapped_.openDevice(device);
    }
    SerialPort& wrapped() { return wrapped_; }

  private:
    SerialPort& wrapped_;
};

}  // namespace kl720
