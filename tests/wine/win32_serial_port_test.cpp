// The Windows backend of the serial port on a real line: a pseudo-terminal whose other end is
// tests/wine/serial_line_peer. The run maps COM1 and COM12 to the peer's line and leaves COM9 and
// COM200 unmapped (scripts/test-windows.sh).

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "line_setup/line_settings.h"
#include "line_setup/port_opening.h"
#include "link/serial_port.h"

namespace kl720 {
namespace {

using test::RecordingBoxes;

constexpr int kPeerPort = 1;
constexpr int kPeerPortBeyondCom9 = 12;
constexpr int kMissingPlainPort = 9;
constexpr int kMissingPortBeyondCom9 = 200;

std::vector<std::uint8_t> everyByteValue() {
    std::vector<std::uint8_t> every(256);
    std::iota(every.begin(), every.end(), 0);
    return every;
}

// Up to `count` bytes, or fewer once `limitMs` have passed without them.
std::vector<std::uint8_t> take(SerialPort& port, std::size_t count, std::uint32_t limitMs = 3000) {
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

void drain(SerialPort& port) {
    std::uint8_t ignored = 0;
    while (port.readByte(ignored)) {
    }
}

struct LineReport {
    std::uint32_t bitsPerSecond = 0;
    unsigned dataBits = 0;
    char parity = '?';
    unsigned stopBits = 0;
    bool raw = false;
};

// The line settings as the Linux end of the line reads them from the driver.
LineReport askLineSettings(SerialPort& port) {
    port.writeByte('L');
    const std::vector<std::uint8_t> r = take(port, 8);
    if (r.size() != 8) {
        ADD_FAILURE() << "the peer gave " << r.size() << " of the 8 bytes of its line report";
        return {};
    }
    return {static_cast<std::uint32_t>(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24), r[4],
            static_cast<char>(r[5]), r[6], r[7] == 1};
}

class Win32SerialPort : public ::testing::Test {
  protected:
    Win32SerialPort() : owned(makeSystemSerialPort(ticks, std::string())), port(*owned) {}

    void openPeerLine(int speed = 38400) {
        ASSERT_TRUE(port.open(kPeerPort).held);
        configureLine(port, speed);
        drain(port);
    }

    SystemTick ticks;
    RecordingBoxes boxes;
    std::unique_ptr<SerialPort> owned;
    SerialPort& port;
};

TEST_F(Win32SerialPort, SetsEightDataBitsNoParityTwoStopBitsAtEachSpeed) {
    openPeerLine();
    for (const int speed : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400}) {
        configureLine(port, speed);
        const LineReport line = askLineSettings(port);
        EXPECT_EQ(line.bitsPerSecond, static_cast<std::uint32_t>(speed));
        EXPECT_EQ(line.dataBits, 8u) << speed;
        EXPECT_EQ(line.parity, 'N') << speed;
        EXPECT_EQ(line.stopBits, 2u) << speed;
        EXPECT_TRUE(line.raw) << speed;
    }
}

TEST_F(Win32SerialPort, LineSettingOperationsReportWhatTheDriverRefuses) {
    EXPECT_FALSE(port.setBaudRate(9600)) << "no device held";
    openPeerLine(9600);
    EXPECT_TRUE(port.setParity(0));
    EXPECT_TRUE(port.setByteSize(8));
    EXPECT_TRUE(port.setStopBits(2));
    EXPECT_TRUE(port.setBaudRate(9600));
    // A pseudo-terminal is always 8 bits without parity: the driver takes the record and keeps
    // its own values, which only the reading back shows.
    EXPECT_FALSE(port.setParity(2));
    EXPECT_FALSE(port.setByteSize(7));
    EXPECT_FALSE(port.setParity(9));
    EXPECT_FALSE(port.setStopBits(1)) << "one and a half stop bits go only with 5 data bits";
    EXPECT_FALSE(port.setBaudRate(12345));
    configureLine(port, 9600);
    const LineReport line = askLineSettings(port);
    EXPECT_EQ(line.bitsPerSecond, 9600u);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 2u);
}

// Every field of the driver's line settings record but the four the program sets.
std::string otherLineSettings(const DCB& r) {
    std::ostringstream out;
    out << "fBinary " << r.fBinary << ", fParity " << r.fParity << ", fOutxCtsFlow "
        << r.fOutxCtsFlow << ", fOutxDsrFlow " << r.fOutxDsrFlow << ", fDtrControl "
        << r.fDtrControl << ", fDsrSensitivity " << r.fDsrSensitivity << ", fTXContinueOnXoff "
        << r.fTXContinueOnXoff << ", fOutX " << r.fOutX << ", fInX " << r.fInX << ", fErrorChar "
        << r.fErrorChar << ", fNull " << r.fNull << ", fRtsControl " << r.fRtsControl
        << ", fAbortOnError " << r.fAbortOnError << ", XonLim " << r.XonLim << ", XoffLim "
        << r.XoffLim << ", XonChar " << int(r.XonChar) << ", XoffChar " << int(r.XoffChar)
        << ", ErrorChar " << int(r.ErrorChar) << ", EofChar " << int(r.EofChar) << ", EvtChar "
        << int(r.EvtChar);
    return out.str();
}

// COM1's line settings record as the driver holds it while no port is held, through a handle
// of the test's own.
DCB driverRecord() {
    DCB record{};
    record.DCBlength = sizeof record;
    const HANDLE handle = ::CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::GetCommState(handle, &record));
    ::CloseHandle(handle);
    return record;
}

void setDriverRecord(const DCB& record) {
    const HANDLE handle = ::CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DCB copy = record;
    EXPECT_TRUE(::SetCommState(handle, &copy));
    ::CloseHandle(handle);
}

// Flow control and the special characters stay as the driver held them before the opening, here
// values no driver starts with.
TEST_F(Win32SerialPort, WritesEveryOtherLineSettingBackAsItWasRead) {
    const DCB original = driverRecord();
    struct Restore {
        const DCB& record;
        ~Restore() { setDriverRecord(record); }
    } restore{original};
    DCB unusual = original;
    unusual.fOutxCtsFlow = TRUE;
    unusual.fOutX = TRUE;
    unusual.fInX = TRUE;
    unusual.XonChar = 0x01;
    unusual.XoffChar = 0x02;
    setDriverRecord(unusual);
    const DCB before = driverRecord();
    ASSERT_TRUE(before.fOutX && before.fInX && before.fOutxCtsFlow && before.XonChar == 0x01)
        << "the driver keeps the unusual values: " << otherLineSettings(before);

    ASSERT_TRUE(port.open(kPeerPort).held);
    configureLine(port, 57600);
    port.close();
    const DCB after = driverRecord();

    EXPECT_EQ(after.BaudRate, 57600u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, TWOSTOPBITS);
    EXPECT_EQ(otherLineSettings(after), otherLineSettings(before));
}

TEST_F(Win32SerialPort, PassesAll256ByteValuesUnchangedBothWays) {
    openPeerLine(115200);
    const std::vector<std::uint8_t> every = everyByteValue();

    port.writeByte('T');
    EXPECT_EQ(take(port, 256), every) << "from the line to the program";

    port.writeByte('R');
    port.writeBlock(every.size(), every.data());
    EXPECT_EQ(take(port, 5), (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0xFF, 0x00}))
        << "in one block: 256 bytes taken, none out of place";

    port.writeByte('R');
    for (const std::uint8_t byte : every) {
        port.writeByte(byte);
    }
    EXPECT_EQ(take(port, 5), (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0xFF, 0x00}))
        << "one byte at a time: 256 bytes taken, none out of place";
}

TEST_F(Win32SerialPort, ReadOnASilentLineGivesUpAfterAbout40Ms) {
    openPeerLine();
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

TEST_F(Win32SerialPort, AWaitTakesAByteThatComesAfterSeveralTimeOuts) {
    openPeerLine();
    const Tick start = port.tick();
    const std::uint8_t command[2] = {'D', 200};
    port.writeBlock(2, command);
    EXPECT_EQ(port.waitReply(start, 1000), std::optional<std::uint8_t>(0x5A));
}

// Wine keeps no device for one handle alone: it checks the sharing of a handle only for files
// and folders, so that there a second open of a port succeeds.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(Win32SerialPort, AHeldPortIgnoresARequestForAnother) {
    ASSERT_TRUE(port.open(kPeerPort).held);
    const PortOpening kept = port.open(3);
    EXPECT_TRUE(kept.held);
    EXPECT_EQ(kept.device, "COM1");
    EXPECT_EQ(port.openPortNumber(), kPeerPort);
}

TEST_F(Win32SerialPort, ASecondOpenOfAHeldPortFails) {
    if (underWine()) {
        GTEST_SKIP() << "Wine does not hold a serial device for the handle that opened it";
    }
    ASSERT_TRUE(port.open(kPeerPort).held);
    RecordingBoxes otherBoxes;
    SystemTick otherTicks;
    const auto other = makeSystemSerialPort(otherTicks, std::string());
    const PortOpening refused = openPortOrNotify(*other, kPeerPort, otherBoxes);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::InUse);
    EXPECT_EQ(refused.systemError, ERROR_ACCESS_DENIED);
    ASSERT_EQ(otherBoxes.shown.size(), 1u);
    EXPECT_EQ(otherBoxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(otherBoxes.shown[0].caption, "ERROR");
    EXPECT_FALSE(otherBoxes.shown[0].errorIcon);

    port.close();
    EXPECT_TRUE(other->open(kPeerPort).held) << "free again once closed";
}

struct MissingPort {
    int number;
    const char* device;
};

void PrintTo(const MissingPort& missing, std::ostream* out) {
    *out << missing.device;
}

class AMissingPort : public Win32SerialPort, public ::testing::WithParamInterface<MissingPort> {};

TEST_P(AMissingPort, FailsToOpenAndLeavesNothingHeld) {
    const PortOpening refused = openPortOrNotify(port, GetParam().number, boxes);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.failure, OpenFailure::NoSuchPort) << refused.systemError;
    EXPECT_EQ(refused.device, GetParam().device);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(port.openPortNumber(), 0);

    port.writeByte(0x55);
    std::uint8_t place = 7;
    EXPECT_FALSE(port.readByte(place));
    EXPECT_EQ(place, 7);
    port.close();
    port.close();
    EXPECT_TRUE(port.open(kPeerPort).held) << "the port fallen back on opens";
}

INSTANTIATE_TEST_SUITE_P(Ports, AMissingPort,
                         ::testing::Values(MissingPort{kMissingPlainPort, "COM9"},
                                           MissingPort{kMissingPortBeyondCom9, "\\\\.\\COM200"}),
                         [](const auto& info) {
                             return "COM" + std::to_string(info.param.number);
                         });

TEST_F(Win32SerialPort, PortsFromCom10OnAreOpenedThroughTheDeviceNamespace) {
    EXPECT_EQ(port.deviceForPort(1), "COM1");
    EXPECT_EQ(port.deviceForPort(9), "COM9");
    EXPECT_EQ(port.deviceForPort(10), "\\\\.\\COM10");
    EXPECT_EQ(port.openDevice("COM12").failure, OpenFailure::NoSuchPort)
        << "the plain name of COM12 is no device";

    const PortOpening opening = port.open(kPeerPortBeyondCom9);
    ASSERT_TRUE(opening.held);
    EXPECT_EQ(opening.device, "\\\\.\\COM12");
    EXPECT_EQ(port.openPortNumber(), kPeerPortBeyondCom9);
    configureLine(port, 19200);
    drain(port);
    EXPECT_EQ(askLineSettings(port).bitsPerSecond, 19200u);
}

TEST_F(Win32SerialPort, TellsADeviceThatIsNoSerialPort) {
    EXPECT_EQ(port.openDevice("NUL").failure, OpenFailure::NotASerialPort);
    char windowsFolder[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryA(windowsFolder, MAX_PATH), 0u);
    EXPECT_EQ(port.openDevice(windowsFolder).failure, OpenFailure::NotASerialPort) << "a folder";
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace kl720
