/*
 * Opens ports by number or name through the backend's openHandle, and polls its readByte for a
 * reply.
 */
#include "link/serial_port.h"

namespace kl720 {

PortOpening SerialPort::open(int portNumber) {
    if (isOpen()) {
        return {true, OpenFailure::None, 0, openDevice_};
    }
    if (portNumber < kFirstPortNumber || portNumber > kLastPortNumber) {
        return {false, OpenFailure::NoSuchPort, 0, "COM" + std::to_string(portNumber)};
    }
    PortOpening opening = openDevice(deviceForPort(portNumber));
    if (opening.held) {
        // Set after openDevice, which resets the number to 0.
        openPortNumber_ = portNumber;
    }
    return opening;
}

PortOpening SerialPort::openDevice(const std::string& device) {
    if (isOpen()) {
        return {true, OpenFailure::None, 0, openDevice_};
    }
    PortOpening opening = openHandle(device);
    openPortNumber_ = 0;
    openDevice_ = opening.held ? device : std::string();
    return opening;
}

std::optional<std::uint8_t> SerialPort::waitReply(Tick start, std::uint32_t limitMs) {
    // The limit is tested only between reads: with 5000 ms, a read begun at 5000 may still run its
    // 40 ms and return a byte.
    while (ticksBetween(start, ticks_.now()) <= limitMs) {
        std::uint8_t byte = 0;
        if (readByte(byte)) {
            return byte;
        }
    }
    return std::nullopt;
}

}  // namespace kl720
