#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "line_setup/line_settings.h"
#include "line_setup/port_opening.h"
#include "link/serial_port.h"

// What every backend of the serial port promises, on a real line: the cases are written here once
// and each backend's test program runs them with a line of its own (INSTANTIATE_TYPED_TEST_SUITE_P
// with the name of the backend's own cases and its Line type). A Line holds a port of the backend,
// none held yet, whose port kPeerPort leads to a peer at the other end of the line, and gives:
//   SerialPort& port();
//   std::unique_ptr<SerialPort> anotherPort();  the same backend, as a second program holds it
//   static constexpr int kPeerPort;             1: the port a remembered port falls back on
//   std::string peerDevice();                   the peer's line named as a device
//   std::vector<MissingPort> missingPorts();    port numbers that lead to no device
//   std::vector<std::string> notSerialPorts();  names of things that are no serial line
//   bool holdsTheDeviceForItsHandle();          false where the system lets a second handle in
//   int inUseError();                           the system's code for a port held elsewhere
//   LineReport peerLineSettings();              the line as the peer's end reads it from the
//                                               driver, asked over the open port if need be
//   void peerSendsEveryByteValue();             00h to FFh, in order
//   Arrival peerTakes256(std::function<void()> send);   how the 256 bytes `send` writes came
//   void peerSendsAByteAfter(int ms);           kDelayedByte, once `ms` have passed

namespace kl720::test {

inline constexpr std::uint8_t kDelayedByte = 0x5A;

struct MissingPort {
    int number;
    std::string device;  // the device a backend tries for it
};

struct LineReport {
    std::uint32_t bitsPerSecond = 0;
    unsigned dataBits = 0;
    char parity = '?';
    unsigned stopBits = 0;
    bool raw = false;  // no translation, no echo, no software flow control
};

// How 256 bytes meant to be 00h to FFh in order reached the other end: how many came, and the
// first that was not its own value, with the byte found there.
struct Arrival {
    std::size_t taken = 0;
    std::optional<std::size_t> firstOutOfPlace;
    std::uint8_t foundThere = 0;
    bool operator==(const Arrival&) const = default;
};

inline const Arrival kEveryByteInPlace{256, std::nullopt, 0};

inline void PrintTo(const Arrival& arrival, std::ostream* out) {
    *out << arrival.taken << " bytes taken, ";
    if (arrival.firstOutOfPlace) {
        *out << "byte " << *arrival.firstOutOfPlace << " out of place: " << int(arrival.foundThere);
    } else {
        *out << "none out of place";
    }
}

// The arrival of `bytes`, for a peer that sees the bytes themselves.
inline Arrival arrivalOf(const std::vector<std::uint8_t>& bytes) {
    Arrival arrival{bytes.size(), std::nullopt, 0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(i)) {
            arrival.firstOutOfPlace = i;
            arrival.foundThere = bytes[i];
            break;
        }
    }
    return arrival;
}

inline std::vector<std::uint8_t> everyByteValue() {
    std::vector<std::uint8_t> every(256);
    std::iota(every.begin(), every.end(), 0);
    return every;
}

// Up to `count` bytes read through the port, or fewer once `limitMs` have passed without them.
inline std::vector<std::uint8_t> take(SerialPort& port, std::size_t count,
                                      std::uint32_t limitMs = 3000) {
    std::vector<std::uint8_t> bytes;
    const Tick start = port.tick();
    while (bytes.size() < count) {
        const std::optional<std::uint8_t> byte = port.waitReply(start, limitMs);
        if (!byte) {
            break;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

inline void drain(SerialPort& port) {
    std::uint8_t ignored = 0;
    while (port.readByte(ignored)) {
    }
}

inline int openNumber(SerialPort& port, int n) {
    return port.open(n).held ? port.openPortNumber() : 0;
}

template <class Line>
class SerialPortContract : public ::testing::Test {
  protected:
    // The port held on the peer's line at `speed`, with nothing left to read.
    void openPeerLine(int speed = 38400) {
        ASSERT_EQ(openNumber(port, Line::kPeerPort), Line::kPeerPort);
        configureLine(port, speed);
        drain(port);
    }

    Line line;
    SerialPort& port = line.port();
    RecordingBoxes boxes;
};

TYPED_TEST_SUITE_P(SerialPortContract);

TYPED_TEST_P(SerialPortContract, SetsEightDataBitsNoParityTwoStopBitsAtEachSpeed) {
    this->openPeerLine();
    for (const int speed : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400}) {
        configureLine(this->port, speed);
        const LineReport line = this->line.peerLineSettings();
        EXPECT_EQ(line.bitsPerSecond, static_cast<std::uint32_t>(speed));
        EXPECT_EQ(line.dataBits, 8u) << speed;
        EXPECT_EQ(line.parity, 'N') << speed;
        EXPECT_EQ(line.stopBits, 2u) << speed;
        EXPECT_TRUE(line.raw) << speed;
    }
}

TYPED_TEST_P(SerialPortContract, LineSettingOperationsReportWhatTheDriverRefuses) {
    SerialPort& port = this->port;
    EXPECT_FALSE(port.setBaudRate(9600)) << "no device held";
    this->openPeerLine(9600);
    EXPECT_TRUE(port.setParity(0));
    EXPECT_TRUE(port.setByteSize(8));
    EXPECT_TRUE(port.setStopBits(2));
    EXPECT_TRUE(port.setBaudRate(9600));
    // The line is a pseudo-terminal, always 8 bits without parity: a backend whose driver takes
    // the setting and keeps its own values must still report the refusal.
    EXPECT_FALSE(port.setParity(2));
    EXPECT_FALSE(port.setByteSize(7));
    EXPECT_FALSE(port.setParity(9));
    EXPECT_FALSE(port.setStopBits(1)) << "one and a half stop bits go only with 5 data bits";
    EXPECT_FALSE(port.setBaudRate(12345));
    // What a refused setting leaves on the line is the driver's own (under Wine, 38400 bit/s for
    // a refused speed); set again, the line is as asked.
    configureLine(port, 9600);
    const LineReport line = this->line.peerLineSettings();
    EXPECT_EQ(line.bitsPerSecond, 9600u);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 2u);
}

TYPED_TEST_P(SerialPortContract, PassesAll256ByteValuesUnchangedBothWays) {
    SerialPort& port = this->port;
    this->openPeerLine(115200);
    const std::vector<std::uint8_t> every = everyByteValue();

    this->line.peerSendsEveryByteValue();
    EXPECT_EQ(take(port, 256), every) << "from the line to the program";

    EXPECT_EQ(this->line.peerTakes256([&] { port.writeBlock(every.size(), every.data()); }),
              kEveryByteInPlace)
        << "in one block";
    EXPECT_EQ(this->line.peerTakes256([&] {
        for (const std::uint8_t byte : every) {
            port.writeByte(byte);
        }
    }),
              kEveryByteInPlace)
        << "one byte at a time";
}

TYPED_TEST_P(SerialPortContract, ReadOnASilentLineGivesUpAfterAbout40Ms) {
    this->openPeerLine();
    std::uint8_t place = 0xA5;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(this->port.readByte(place));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - before)
                          .count();
    EXPECT_GE(took, 35);
    EXPECT_LE(took, 120);
    EXPECT_EQ(place, 0xA5) << "the place is left untouched";
}

TYPED_TEST_P(SerialPortContract, AWaitTakesAByteThatComesAfterSeveralTimeOuts) {
    this->openPeerLine();
    const Tick start = this->port.tick();
    this->line.peerSendsAByteAfter(200);
    EXPECT_EQ(this->port.waitReply(start, 1000), std::optional<std::uint8_t>(kDelayedByte));
}

TYPED_TEST_P(SerialPortContract, AHeldPortIgnoresARequestForAnother) {
    SerialPort& port = this->port;
    ASSERT_EQ(openNumber(port, TypeParam::kPeerPort), TypeParam::kPeerPort);
    const PortOpening kept = port.open(3);
    EXPECT_TRUE(kept.held);
    EXPECT_EQ(kept.device, port.deviceForPort(TypeParam::kPeerPort));
    EXPECT_EQ(port.openPortNumber(), TypeParam::kPeerPort);
}

TYPED_TEST_P(SerialPortContract, ASecondOpenOfAHeldPortFails) {
    if (!this->line.holdsTheDeviceForItsHandle()) {
        GTEST_SKIP() << "this system does not hold a serial device for the handle that opened it";
    }
    ASSERT_EQ(openNumber(this->port, TypeParam::kPeerPort), TypeParam::kPeerPort);
    RecordingBoxes otherBoxes;
    const auto other = this->line.anotherPort();
    const PortOpening refused = openPortOrNotify(*other, TypeParam::kPeerPort, otherBoxes);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::InUse);
    EXPECT_EQ(refused.systemError, this->line.inUseError());
    ASSERT_EQ(otherBoxes.shown.size(), 1u);
    EXPECT_EQ(otherBoxes.shown[0].kind, "notice");
    EXPECT_EQ(otherBoxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(otherBoxes.shown[0].caption, "ERROR");
    EXPECT_FALSE(otherBoxes.shown[0].errorIcon);
    EXPECT_EQ(other->openPortNumber(), 0);

    this->port.close();
    EXPECT_EQ(openNumber(*other, TypeParam::kPeerPort), TypeParam::kPeerPort)
        << "free again once closed";
}

// A port that leads to no device: the opening fails as a port that is not there, with the box
// the windows show, and the port then sends nothing, reads nothing and closes without harm.
TYPED_TEST_P(SerialPortContract, AMissingPortFailsToOpenAndLeavesNothingHeld) {
    SerialPort& port = this->port;
    for (const MissingPort& missing : this->line.missingPorts()) {
        SCOPED_TRACE(missing.device);
        RecordingBoxes boxes;
        const PortOpening refused = openPortOrNotify(port, missing.number, boxes);
        EXPECT_FALSE(refused.held);
        EXPECT_EQ(refused.failure, OpenFailure::NoSuchPort) << refused.systemError;
        EXPECT_EQ(refused.device, missing.device);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
        EXPECT_EQ(port.openPortNumber(), 0);
        EXPECT_FALSE(port.isOpen());

        port.writeByte(0x55);
        const std::uint8_t block[3] = {1, 2, 3};
        port.writeBlock(3, block);
        std::uint8_t place = 7;
        EXPECT_FALSE(port.readByte(place));
        EXPECT_EQ(place, 7);
        port.close();
        port.close();
    }
    this->openPeerLine(115200);
    const std::vector<std::uint8_t> every = everyByteValue();
    EXPECT_EQ(this->line.peerTakes256([&] { port.writeBlock(every.size(), every.data()); }),
              kEveryByteInPlace)
        << "the peer's port opens, and nothing written before reached its line";
}

TYPED_TEST_P(SerialPortContract, AClosedPortOpensAgain) {
    SerialPort& port = this->port;
    ASSERT_EQ(openNumber(port, TypeParam::kPeerPort), TypeParam::kPeerPort);
    port.close();
    port.close();
    EXPECT_FALSE(port.isOpen());
    this->openPeerLine(115200);
    const std::vector<std::uint8_t> every = everyByteValue();
    EXPECT_EQ(this->line.peerTakes256([&] { port.writeBlock(every.size(), every.data()); }),
              kEveryByteInPlace);
}

TYPED_TEST_P(SerialPortContract, FallsBackToCom1WhenTheRememberedPortFails) {
    static_assert(TypeParam::kPeerPort == 1, "the fallback is COM1");
    SerialPort& port = this->port;
    const MissingPort missing = this->line.missingPorts().front();
    openRememberedPort(port, LineChoices{missing.number, 19200}, this->boxes);
    EXPECT_EQ(port.openPortNumber(), 1);
    EXPECT_TRUE(port.isOpen());
    ASSERT_EQ(this->boxes.shown.size(), 1u);
    EXPECT_EQ(this->boxes.shown[0].text, "CreateFile failed!");
    drain(port);
    EXPECT_EQ(this->line.peerLineSettings().bitsPerSecond, 19200u);
}

TYPED_TEST_P(SerialPortContract, TellsADeviceThatIsNoSerialPort) {
    for (const std::string& name : this->line.notSerialPorts()) {
        EXPECT_EQ(this->port.openDevice(name).failure, OpenFailure::NotASerialPort) << name;
        EXPECT_FALSE(this->port.isOpen()) << name;
    }
}

TYPED_TEST_P(SerialPortContract, OpensADeviceNamedDirectly) {
    SerialPort& port = this->port;
    const std::string device = this->line.peerDevice();
    ASSERT_TRUE(port.openDevice(device).held) << device;
    EXPECT_EQ(port.openPortNumber(), 0) << "opened by name, not by number";
    EXPECT_EQ(port.openDeviceName(), device);
}

REGISTER_TYPED_TEST_SUITE_P(SerialPortContract, SetsEightDataBitsNoParityTwoStopBitsAtEachSpeed,
                            LineSettingOperationsReportWhatTheDriverRefuses,
                            PassesAll256ByteValuesUnchangedBothWays,
                            ReadOnASilentLineGivesUpAfterAbout40Ms,
                            AWaitTakesAByteThatComesAfterSeveralTimeOuts,
                            AHeldPortIgnoresARequestForAnother, ASecondOpenOfAHeldPortFails,
                            AMissingPortFailsToOpenAndLeavesNothingHeld, AClosedPortOpensAgain,
                            FallsBackToCom1WhenTheRememberedPortFails,
                            TellsADeviceThatIsNoSerialPort, OpensADeviceNamedDirectly);

}  // namespace kl720::test
