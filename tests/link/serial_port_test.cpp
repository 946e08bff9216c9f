#include "link/serial_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <numeric>
#include <ostream>

#include "doubles/recording_boxes.h"
#include "line_setup/line_settings.h"
#include "line_setup/port_opening.h"
#include "tests/support/pty_peer.h"

namespace kl720 {
namespace {

using test::PtyPeer;
using test::RecordingBoxes;
using test::TempFolder;

// A tick that moves on by `step` at every reading, for pauses and waits that must not take time.
class SteppingTick : public TickSource {
  public:
    SteppingTick(Tick first, std::uint32_t step) : next_(first), step_(step) {}
    Tick now() override {
        last = next_;
        next_ += step_;
        ++readings;
        return last;
    }
    void pauseMs(std::uint32_t ms) override { spinPastMs(*this, ms); }
    Tick last = 0;
    int readings = 0;

  private:
    Tick next_;
    std::uint32_t step_;
};

// The number of the port held after asking for port n, or 0.
int openNumber(SerialPort& port, int n) {
    return port.open(n).held ? port.openPortNumber() : 0;
}

// The system's backend on a pseudo-terminal linked as COM1 in the test's folder.
class SerialPortOverPty : public ::testing::Test {
  protected:
    SerialPortOverPty() : owned(makeSystemSerialPort(ticks, folder.path())), port(*owned) {
        pty.linkAsPort(folder.path(), 1);
    }

    TempFolder folder;
    sim::PseudoTerminal pty;
    SystemTick ticks;
    RecordingBoxes boxes;
    std::unique_ptr<SerialPort> owned;
    SerialPort& port;
};

TEST_F(SerialPortOverPty, SetsEightDataBitsNoParityTwoStopBitsAtEachSpeed) {
    ASSERT_EQ(openNumber(port, 1), 1);
    for (const unsigned speed : {4800u, 9600u, 19200u, 38400u, 57600u, 115200u}) {
        configureLine(port, static_cast<int>(speed));
        const sim::LineSettings line = pty.lineSettings();
        EXPECT_EQ(line.bitsPerSecond, speed);
        EXPECT_EQ(line.dataBits, 8u) << speed;
        EXPECT_EQ(line.parity, 'N') << speed;
        EXPECT_EQ(line.stopBits, 2u) << speed;
        EXPECT_TRUE(line.raw) << speed;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SerialPortOverPty, LineSettingOperationsReportWhatTheDriverRefuses) {
    EXPECT_FALSE(port.setBaudRate(9600)) << "no device held";
    ASSERT_EQ(openNumber(port, 1), 1);
    EXPECT_TRUE(port.setParity(0));
    EXPECT_TRUE(port.setByteSize(8));
    EXPECT_TRUE(port.setStopBits(2));
    EXPECT_TRUE(port.setBaudRate(9600));
    // A pseudo-terminal is always 8 bits without parity: the refusal must show.
    EXPECT_FALSE(port.setParity(2));
    EXPECT_FALSE(port.setByteSize(7));
    EXPECT_EQ(pty.lineSettings().parity, 'N');
    EXPECT_FALSE(port.setParity(9));
    EXPECT_FALSE(port.setStopBits(1)) << "one and a half stop bits do not exist here";
    EXPECT_FALSE(port.setBaudRate(12345));
    EXPECT_EQ(pty.lineSettings().bitsPerSecond, 9600u);
}

TEST_F(SerialPortOverPty, PassesAll256ByteValuesUnchangedBothWays) {
    ASSERT_EQ(openNumber(port, 1), 1);
    configureLine(port, 115200);
    std::vector<std::uint8_t> every(256);
    std::iota(every.begin(), every.end(), 0);

    port.writeBlock(every.size(), every.data());
    PtyPeer peer(pty);
    EXPECT_EQ(peer.take(256, 500), every);

    pty.write(every);
    std::vector<std::uint8_t> received;
    std::uint8_t byte = 0;
    while (received.size() < 256 && port.readByte(byte)) {
        received.push_back(byte);
    }
    EXPECT_EQ(received, every);

    for (const std::uint8_t single : {0x00, 0x11, 0x13, 0x0D, 0x0A, 0x7F, 0xFF}) {
        port.writeByte(single);
        EXPECT_EQ(peer.take(1, 500), std::vector<std::uint8_t>{single});
    }
}

TEST_F(SerialPortOverPty, ReadOnASilentLineGivesUpAfterAbout40Ms) {
    ASSERT_EQ(openNumber(port, 1), 1);
    std::uint8_t place = 0xA5;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.readByte(place));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - before)
                          .count();
    EXPECT_GE(took, 35);
    EXPECT_LE(took, 120);
    EXPECT_EQ(place, 0xA5) << "the place is left untouched";
}

TEST_F(SerialPortOverPty, HoldsTheDeviceExclusively) {
    ASSERT_EQ(openNumber(port, 1), 1);
    EXPECT_EQ(openNumber(port, 3), 1) << "a held port ignores the request";

    RecordingBoxes otherBoxes;
    const auto other = makeSystemSerialPort(ticks, folder.path());
    const PortOpening refused = openPortOrNotify(*other, 1, otherBoxes);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::InUse);
    ASSERT_EQ(otherBoxes.shown.size(), 1u);
    EXPECT_EQ(otherBoxes.shown[0].kind, "notice");
    EXPECT_EQ(otherBoxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(otherBoxes.shown[0].caption, "ERROR");
    EXPECT_FALSE(otherBoxes.shown[0].errorIcon);
    EXPECT_EQ(other->openPortNumber(), 0);

    port.close();
    EXPECT_EQ(openNumber(*other, 1), 1) << "free again once closed";
}

TEST_F(SerialPortOverPty, FallsBackToCom1WhenTheRememberedPortFails) {
    // COM2 points nowhere, so opening it fails without touching any real device.
    ASSERT_EQ(::symlink("/nonexistent/kl720-device", folder.file("COM2").c_str()), 0);
    openRememberedPort(port, LineChoices{2, 19200}, boxes);
    EXPECT_EQ(port.openPortNumber(), 1);
    EXPECT_TRUE(port.isOpen());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(pty.lineSettings().bitsPerSecond, 19200u);
}

TEST_F(SerialPortOverPty, WithoutADeviceNothingIsSentAndNothingRead) {
    ASSERT_EQ(::symlink("/nonexistent/kl720-device", folder.file("COM2").c_str()), 0);
    const PortOpening refused = port.open(2);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::NoSuchPort);
    EXPECT_EQ(port.openPortNumber(), 0);
    port.writeByte(0x55);
    const std::uint8_t block[3] = {1, 2, 3};
    port.writeBlock(3, block);
    std::uint8_t place = 7;
    EXPECT_FALSE(port.readByte(place));
    EXPECT_EQ(place, 7);
    EXPECT_FALSE(pty.readByte(100).has_value());
    port.close();
    port.close();
    EXPECT_TRUE(boxes.shown.empty()) << "the port itself shows nothing";
    EXPECT_EQ(openNumber(port, 1), 1);
}

TEST_F(SerialPortOverPty, ClosedPortCanBeReopenedWhileTheOtherEndStaysOpen) {
    ASSERT_EQ(openNumber(port, 1), 1);
    port.close();
    port.close();
    ASSERT_EQ(openNumber(port, 1), 1);
    port.writeByte(0x42);
    EXPECT_EQ(pty.readByte(500), std::optional<std::uint8_t>(0x42));
    EXPECT_TRUE(boxes.shown.empty());
}

// The other end of the line made anew, as when a USB adapter is pulled out and plugged in again:
// the handle held is reported gone and stays so, and the same name opened again is the new line.
TEST(SerialPortOverAReplacedLine, TheHeldPortIsReportedGoneAndItsNameOpensTheNewLine) {
    TempFolder folder;
    SystemTick ticks;
    const auto port = makeSystemSerialPort(ticks, folder.path());
    auto first = std::make_unique<sim::PseudoTerminal>();
    first->linkAsPort(folder.path(), 1);
    ASSERT_EQ(openNumber(*port, 1), 1);
    EXPECT_FALSE(port->heldPortGone());

    first.reset();
    EXPECT_TRUE(port->heldPortGone());
    sim::PseudoTerminal second;
    second.linkAsPort(folder.path(), 1);
    EXPECT_TRUE(port->heldPortGone()) << "the old handle leads nowhere";

    port->close();
    EXPECT_FALSE(port->heldPortGone()) << "no port held";
    ASSERT_EQ(openNumber(*port, 1), 1);
    EXPECT_FALSE(port->heldPortGone());
    port->writeByte(0x42);
    EXPECT_EQ(second.readByte(500), std::optional<std::uint8_t>(0x42));
}

// A port number that names no port never reaches a device name: neither "COM0" nor
// "/dev/ttyS-1" is tried, and the open fails as a port that is not there.
class PortNumberOutOfRange : public SerialPortOverPty, public ::testing::WithParamInterface<int> {};

TEST_P(PortNumberOutOfRange, FailsWithoutTryingADevice) {
    ASSERT_EQ(::symlink(pty.devicePath().c_str(), folder.file("COM0").c_str()), 0);
    const PortOpening refused = port.open(GetParam());
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::NoSuchPort);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(refused.device.rfind("COM", 0), 0u) << refused.device;
}

INSTANTIATE_TEST_SUITE_P(Numbers, PortNumberOutOfRange,
                         ::testing::Values(0, -1, 256, INT_MIN, INT_MAX));

TEST_F(SerialPortOverPty, TellsWhyADeviceCannotBeHeld) {
    ASSERT_EQ(::symlink("/nonexistent/kl720-device", folder.file("COM2").c_str()), 0);
    EXPECT_EQ(port.open(2).failure, OpenFailure::NoSuchPort);
    EXPECT_EQ(port.openDevice("/dev/null").failure, OpenFailure::NotASerialPort);
    EXPECT_EQ(port.openDevice(folder.path()).failure, OpenFailure::NotASerialPort) << "a folder";
    ASSERT_EQ(::symlink("COM3", folder.file("COM3").c_str()), 0);
    const PortOpening loop = port.open(3);
    EXPECT_EQ(loop.failure, OpenFailure::Other) << "a link to itself";
    EXPECT_EQ(loop.systemError, ELOOP);
    ASSERT_TRUE(port.openDevice(pty.devicePath()).held) << "a device named directly";
    EXPECT_EQ(port.openPortNumber(), 0) << "opened by name, not by number";
    EXPECT_EQ(port.openDeviceName(), pty.devicePath());
}

TEST(DelayMs, LastsUntilTheTickHasMovedOnByMoreThanThePauseAcrossTheWrap) {
    RecordingBoxes boxes;
    SteppingTick ticks(0xFFFFFFFFu, 1);
    const auto port = makeSystemSerialPort(ticks, "/nonexistent");
    port->delayMs(1);
    EXPECT_EQ(ticks.last, 1u) << "from FFFFFFFFh the first reading past 1 ms is 1";
    port->delayMs(0);
    EXPECT_EQ(ticks.readings, 5) << "a pause of 0 lasts until the tick has moved on once";
}

TEST(WaitReply, GivesUpOnlyOnceMoreThanTheLimitHasPassedAcrossTheWrap) {
    RecordingBoxes boxes;
    SteppingTick ticks(0xFFFFFF00u, 100);
    const auto port = makeSystemSerialPort(ticks, "/nonexistent");  // no device: reads fail at once
    const Tick start = ticks.now();
    EXPECT_FALSE(port->waitReply(start, 1000).has_value());
    EXPECT_EQ(ticksBetween(start, ticks.last), 1100u) << "stops at the first reading past 1000";
}

TEST(WaitReply, ReturnsAByteThatArrivesJustBeforeTheLimitNearTheWrap) {
    TempFolder folder;
    sim::PseudoTerminal pty;
    pty.linkAsPort(folder.path(), 1);
    SystemTick ticks(0xFFFFFFFFu - 400);
    const auto owned = makeSystemSerialPort(ticks, folder.path());
    SerialPort& port = *owned;
    ASSERT_EQ(openNumber(port, 1), 1);
    PtyPeer peer(pty);
    const Tick start = port.tick();
    peer.run([](PtyPeer& p) {
        PtyPeer::sleepMs(900);
        p.send({0xD5});
    });
    EXPECT_EQ(port.waitReply(start, 1000), std::optional<std::uint8_t>(0xD5));
}

}  // namespace
}  // namespace kl720
