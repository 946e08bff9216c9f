#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "link/message_boxes.h"
#include "link/tick.h"

namespace kl720 {

// Parity codes, data bits and stop-bit codes as the instrument tools use them.
inline constexpr std::uint8_t kParityNone = 0;
inline constexpr std::uint8_t kStopBitsTwo = 2;
inline constexpr std::uint32_t kReadTimeoutMs = 40;
inline constexpr std::size_t kLargestBlock = 512;

// Port n is the entry "COMn" of the device folder when it exists (a link to /dev/ttyUSB0, or to
// the simulator's pseudo-terminal), otherwise /dev/ttyS(n-1).
std::string devicePathForPort(int portNumber, const std::string& deviceFolder);

// The one serial port a program holds, with the pauses and the answer wait built on its tick.
class SerialPort {
  public:
    SerialPort(TickSource& ticks, MessageBoxes& boxes, std::string deviceFolder);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Returns the number of the port held, or 0. While a port is held, changes nothing.
    int open(int portNumber);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int openPortNumber() const { return openPortNumber_; }

    void writeByte(std::uint8_t byte);
    void writeBlock(std::size_t count, const std::uint8_t* bytes);
    // True when a byte arrived within the read time-out; only then is `place` written.
    bool readByte(std::uint8_t& place);

    bool setBaudRate(std::uint32_t bitsPerSecond);
    bool setParity(std::uint8_t code);
    bool setByteSize(std::uint8_t dataBits);
    bool setStopBits(std::uint8_t code);

    Tick tick() { return ticks_.now(); }
    // Busy-waits until more than `ms` have passed on the tick.
    void delayMs(std::uint32_t ms);
    // The first byte received once `start` is taken, or none once more than `limitMs` have passed.
    std::optional<std::uint8_t> waitReply(Tick start, std::uint32_t limitMs);

    TickSource& ticks() { return ticks_; }
    const std::string& deviceFolder() const { return deviceFolder_; }

  private:
    bool applyLineSettings();

    TickSource& ticks_;
    MessageBoxes& boxes_;
    std::string deviceFolder_;
    int fd_ = -1;
    int openPortNumber_ = 0;
    termios lineSettings_{};
};

}  // namespace kl720
