#include "link/serial_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "line_setup/line_settings.h"
#include "tests/link/serial_port_contract.h"
#include "tests/support/pty_peer.h"

namespace kl720::test {
namespace {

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

// The POSIX backend on a pseudo-terminal linked as COM1 in a folder of its own, whose other end
// the test reads and writes itself. COM2 is a link that leads nowhere.
class PtyLine {
  public:
    static constexpr int kPeerPort = 1;

    PtyLine() : owned_(makeSystemSerialPort(ticks_, folder_.path())), peer_(pty_) {
        pty_.linkAsPort(folder_.path(), kPeerPort);
        if (::symlink("/nonexistent/kl720-device", folder_.file("COM2").c_str()) != 0) {
            ADD_FAILURE() << "COM2 could not be linked: " << errno;
        }
    }

    SerialPort& port() { return *owned_; }
    std::unique_ptr<SerialPort> anotherPort() {
        return makeSystemSerialPort(ticks_, folder_.path());
    }
    std::string peerDevice() const { return pty_.devicePath(); }
    std::vector<MissingPort> missingPorts() const { return {{2, folder_.file("COM2")}}; }
    std::vector<std::string> notSerialPorts() const { return {"/dev/null", folder_.path()}; }
    // The advisory lock keeps a second open out, even in the same program.
    bool holdsTheDeviceForItsHandle() const { return true; }
    int inUseError() const { return EWOULDBLOCK; }

    LineReport peerLineSettings() {
        const sim::LineSettings line = pty_.lineSettings();
        return {line.bitsPerSecond, line.dataBits, line.parity, line.stopBits, line.raw};
    }
    void peerSendsEveryByteValue() { pty_.write(everyByteValue()); }
    Arrival peerTakes256(const std::function<void()>& send) {
        send();
        return arrivalOf(peer_.take(256, 500));
    }
    void peerSendsAByteAfter(int ms) {
        peer_.join();
        peer_.run([ms](PtyPeer& p) {
            PtyPeer::sleepMs(ms);
            p.send({kDelayedByte});
        });
    }

    TempFolder& folder() { return folder_; }
    sim::PseudoTerminal& pty() { return pty_; }

  private:
    TempFolder folder_;
    sim::PseudoTerminal pty_;
    SystemTick ticks_;
    std::unique_ptr<SerialPort> owned_;
    PtyPeer peer_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(SerialPortOverPty, SerialPortContract, PtyLine);

// What the POSIX backend does beyond the contract, on the same line.
class SerialPortOverPty : public ::testing::Test {
  protected:
    PtyLine line;
    SerialPort& port = line.port();
    TempFolder& folder = line.folder();
    sim::PseudoTerminal& pty = line.pty();
};

// A setting is applied only once the driver has kept it: a refused one leaves the line as it was.
TEST_F(SerialPortOverPty, ARefusedSettingLeavesTheLineAsItWas) {
    ASSERT_EQ(openNumber(port, 1), 1);
    configureLine(port, 9600);
    EXPECT_FALSE(port.setParity(2));
    EXPECT_FALSE(port.setByteSize(7));
    EXPECT_EQ(pty.lineSettings().parity, 'N');
    EXPECT_EQ(pty.lineSettings().dataBits, 8u);
    EXPECT_FALSE(port.setBaudRate(12345));
    EXPECT_EQ(pty.lineSettings().bitsPerSecond, 9600u);
}

TEST_F(SerialPortOverPty, ALinkToItselfIsRefusedWithTheSystemsReason) {
    ASSERT_EQ(::symlink("COM3", folder.file("COM3").c_str()), 0);
    const PortOpening loop = port.open(3);
    EXPECT_FALSE(loop.held);
    EXPECT_EQ(loop.failure, OpenFailure::Other);
    EXPECT_EQ(loop.systemError, ELOOP);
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
}  // namespace kl720::test
