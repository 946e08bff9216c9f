// The Windows backend of the serial port on a real line: a pseudo-terminal whose other end is
// tests/wine/serial_line_peer. The run maps COM1 and COM12 to the peer's line and leaves COM9 and
// COM200 unmapped (scripts/test-windows.sh). The serial port's contract runs on it, then what
// only this backend does.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "line_setup/line_settings.h"
#include "link/serial_port.h"
#include "tests/link/serial_port_contract.h"

namespace kl720::test {
namespace {

constexpr int kPeerPortBeyondCom9 = 12;
constexpr int kMissingPlainPort = 9;
constexpr int kMissingPortBeyondCom9 = 200;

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

// Wine keeps no device for one handle alone: it checks the sharing of a handle only for files
// and folders, so that there a second open of a port succeeds.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The Windows backend on COM1, whose other end serial_line_peer plays: the test asks it over the
// line itself what it holds and what it received.
class PeerLine {
  public:
    static constexpr int kPeerPort = 1;

    PeerLine() : owned_(makeSystemSerialPort(ticks_, std::string())) {}

    SerialPort& port() { return *owned_; }
    std::unique_ptr<SerialPort> anotherPort() {
        return makeSystemSerialPort(ticks_, std::string());
    }
    std::string peerDevice() const { return "COM1"; }
    std::vector<MissingPort> missingPorts() const {
        return {{kMissingPlainPort, "COM9"}, {kMissingPortBeyondCom9, "\\\\.\\COM200"}};
    }
    std::vector<std::string> notSerialPorts() const {
        char windowsFolder[MAX_PATH] = {};
        if (::GetWindowsDirectoryA(windowsFolder, MAX_PATH) == 0) {
            ADD_FAILURE() << "no Windows folder: " << ::GetLastError();
        }
        return {"NUL", windowsFolder};
    }
    bool holdsTheDeviceForItsHandle() const { return !underWine(); }
    int inUseError() const { return ERROR_ACCESS_DENIED; }

    LineReport peerLineSettings() { return askLineSettings(*owned_); }
    void peerSendsEveryByteValue() { owned_->writeByte('T'); }
    Arrival peerTakes256(const std::function<void()>& send) {
        owned_->writeByte('R');
        send();
        const std::vector<std::uint8_t> r = take(*owned_, 5);
        if (r.size() != 5) {
            ADD_FAILURE() << "the peer gave " << r.size() << " of the 5 bytes of its report";
            return {};
        }
        const std::size_t firstWrong = static_cast<std::size_t>(r[2] | r[3] << 8);
        return {static_cast<std::size_t>(r[0] | r[1] << 8),
                firstWrong == 0xFFFF ? std::nullopt : std::optional<std::size_t>(firstWrong), r[4]};
    }
    void peerSendsAByteAfter(int ms) {
        const std::uint8_t command[2] = {'D', static_cast<std::uint8_t>(ms)};
        owned_->writeBlock(2, command);
    }

  private:
    SystemTick ticks_;
    std::unique_ptr<SerialPort> owned_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32SerialPort, SerialPortContract, PeerLine);

// What the Windows backend does beyond the contract, on the same line.
class Win32SerialPort : public ::testing::Test {
  protected:
    PeerLine line;
    SerialPort& port = line.port();
};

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

    ASSERT_TRUE(port.open(PeerLine::kPeerPort).held);
    configureLine(port, 57600);
    port.close();
    const DCB after = driverRecord();

    EXPECT_EQ(after.BaudRate, 57600u);
    EXPECT_EQ(after.ByteSize, 8);
    EXPECT_EQ(after.Parity, NOPARITY);
    EXPECT_EQ(after.StopBits, TWOSTOPBITS);
    EXPECT_EQ(otherLineSettings(after), otherLineSettings(before));
}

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

}  // namespace
}  // namespace kl720::test
