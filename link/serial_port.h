#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/tick.h"

namespace kl720 {

// Parity codes, data bits and stop-bit codes as the instrument tools use them.
inline constexpr std::uint8_t kParityNone = 0;
inline constexpr std::uint8_t kStopBitsTwo = 2;
inline constexpr std::uint32_t kReadTimeoutMs = 40;
inline constexpr std::size_t kLargestBlock = 512;
// Port numbers a device name can be made of; any other number names no port.
inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 255;

// Why a port could not be held.
enum class OpenFailure {
    None,
    NoSuchPort,      // no device of that name, or a port number outside 1 to 255
    AccessDenied,    // the user may not read and write the device
    InUse,           // another program (or this one) holds it
    NotASerialPort,  // the name leads to something that is no serial line
    Other,           // the system refused it for another reason (see systemError)
};

struct PortOpening {
    bool held = false;  // a port is held after the call
    OpenFailure failure = OpenFailure::None;
    int systemError = 0;  // the system's own error code for the failure, 0 when it has none
    std::string device;   // the device opened or tried
};

// The one serial port a program holds: the seam between the runs and the operating system. The
// runs see only this; one backend per platform implements it. A backend's calls do nothing, and
// reads and line settings return false, while no port is held.
class SerialPort {
  public:
    explicit SerialPort(TickSource& ticks) : ticks_(ticks) {}
    virtual ~SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port n by the program's numbering (COMn). While a port is held, changes nothing and reports
    // the held port. A number outside 1 to 255 never reaches a device name.
    PortOpening open(int portNumber);
    // A device named directly (a path, or a Windows port name). While a port is held, changes
    // nothing and reports the held port.
    PortOpening openDevice(const std::string& device);
    // The number of the port held when it was opened by number, otherwise 0.
    int openPortNumber() const { return isOpen() ? openPortNumber_ : 0; }
    const std::string& openDeviceName() const { return openDevice_; }

    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True while the port held is one the system reports gone: its adapter pulled out (and
    // perhaps plugged in again), its line hung up or made anew. Nothing sent on it arrives any
    // more; only closing it and opening the device again gives a working line. Reads nothing and
    // changes nothing on the line. A backend that cannot tell reports false.
    virtual bool heldPortGone() const { return false; }
    // The device that port n names on this platform.
    virtual std::string deviceForPort(int portNumber) const = 0;

    // A single byte; clears a break condition first.
    virtual void writeByte(std::uint8_t byte) = 0;
    // Up to kLargestBlock bytes in one write. A write's failure is not reported: it shows as a
    // missing answer from the instrument.
    virtual void writeBlock(std::size_t count, const std::uint8_t* bytes) = 0;
    // True when a byte arrived within the read time-out; only then is `place` written.
    virtual bool readByte(std::uint8_t& place) = 0;

    // Each returns true only when the driver took the setting and kept it.
    virtual bool setBaudRate(std::uint32_t bitsPerSecond) = 0;
    virtual bool setParity(std::uint8_t code) = 0;
    virtual bool setByteSize(std::uint8_t dataBits) = 0;
    virtual bool setStopBits(std::uint8_t code) = 0;

    Tick tick() { return ticks_.now(); }
    // Returns once more than `ms` have passed on the tick.
    void delayMs(std::uint32_t ms) { ticks_.pauseMs(ms); }
    // The first byte received once `start` is taken, or none once more than `limitMs` have passed.
    std::optional<std::uint8_t> waitReply(Tick start, std::uint32_t limitMs);

    TickSource& ticks() { return ticks_; }

  protected:
    // Opens the device; called only while no port is held.
    virtual PortOpening openHandle(const std::string& device) = 0;

  private:
    TickSource& ticks_;
    int openPortNumber_ = 0;
    std::string openDevice_;
};

// The backend built for this platform. Port n is looked up as that backend's documentation says;
// on Linux `deviceFolder` may hold a "COMn" entry that names the device.
std::unique_ptr<SerialPort> makeSystemSerialPort(TickSource& ticks, std::string deviceFolder);

// What port n is on this platform, in one French line for the programs' help texts.
std::string_view systemPortNaming();

}  // namespace kl720
