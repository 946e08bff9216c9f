#include <windows.h>

#include <cstring>

#include "link/serial_port.h"

// The serial port on Windows (the communications functions of the Win32 interface). Port n is
// "COMn"; from COM10 on, the name is reached only through the device namespace ("\\.\COM10").

namespace kl720 {

namespace {

// Windows resolves the plain names of COM1 to COM9 only; later ports need the device namespace.
constexpr int kLastPlainPortNumber = 9;

OpenFailure failureFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DEV_NOT_EXIST:
            return OpenFailure::NoSuchPort;
        // A port that another handle holds answers "access denied", as the open asks for no
        // sharing: on Windows this is how a held port shows, not a matter of the user's rights.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return OpenFailure::InUse;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_HANDLE:
            return OpenFailure::NotASerialPort;
        default:
            return OpenFailure::Other;
    }
}

bool isFolder(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Win32SerialPort : public SerialPort {
  public:
    explicit Win32SerialPort(TickSource& ticks) : SerialPort(ticks) {}
    ~Win32SerialPort() override { close(); }

    void close() override;
    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
    bool heldPortGone() const override;
    std::string deviceForPort(int portNumber) const override;

    void writeByte(std::uint8_t byte) override;
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override;
    bool readByte(std::uint8_t& place) override;

    bool setBaudRate(std::uint32_t bitsPerSecond) override;
    bool setParity(std::uint8_t code) override;
    bool setByteSize(std::uint8_t dataBits) override;
    bool setStopBits(std::uint8_t code) override;

  protected:
    PortOpening openHandle(const std::string& device) override;

  private:
    // Reads the driver's record, lets `change` replace one field, writes the record back and
    // reads it again: the driver may take a record and still keep another value.
    template <typename Change>
    bool changeLineSettings(Change change);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::string Win32SerialPort::deviceForPort(int portNumber) const {
    const std::string name = "COM" + std::to_string(portNumber);
    return portNumber <= kLastPlainPortNumber ? name : "\\\\.\\" + name;
}

PortOpening Win32SerialPort::openHandle(const std::string& device) {
    // No sharing, so that no other program (nor a second open in this one) gets the port;
    // synchronous reads and writes, which the time-outs below bound.
    const HANDLE handle = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder is refused as access denied too; it is no port that someone else holds.
        const OpenFailure failure = error == ERROR_ACCESS_DENIED && isFolder(device)
                                        ? OpenFailure::NotASerialPort
                                        : failureFor(error);
        return {false, failure, static_cast<int>(error), device};
    }
    const auto refuse = [&](OpenFailure failure) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return PortOpening{false, failure, static_cast<int>(error), device};
    };
    DCB lineSettings{};
    lineSettings.DCBlength = sizeof lineSettings;
    COMMTIMEOUTS timeouts{};
    // Only a communications device has these records: a file or another device fails here.
    if (!::GetCommState(handle, &lineSettings) || !::GetCommTimeouts(handle, &timeouts)) {
        return refuse(OpenFailure::NotASerialPort);
    }
    // One byte is read at a time: it returns once it arrives, or after 40 ms (the multiplier
    // times one byte). The write fields stay as the driver had them.
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = kReadTimeoutMs;
    timeouts.ReadTotalTimeoutConstant = 0;
    ::SetCommState(handle, &lineSettings);  // the record as read; the callers set the four fields
    if (!::SetCommTimeouts(handle, &timeouts)) {
        return refuse(OpenFailure::Other);
    }
    handle_ = handle;
    return {true, OpenFailure::None, 0, device};
}

void Win32SerialPort::close() {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    ::SetCommMask(handle_, EV_RXCHAR);
    ::SetCommMask(handle_, 0);
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool Win32SerialPort::heldPortGone() const {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Once its device is removed, a handle still open refuses every request to the driver; the
    // line's settings are read only, which changes nothing.
    DCB settings{};
    settings.DCBlength = sizeof(settings);
    return ::GetCommState(handle_, &settings) == FALSE;
}

void Win32SerialPort::writeByte(std::uint8_t byte) {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    ::EscapeCommFunction(handle_, CLRBREAK);  // nothing ever sets a break
    DWORD written = 0;
    ::WriteFile(handle_, &byte, 1, &written, nullptr);
}

void Win32SerialPort::writeBlock(std::size_t count, const std::uint8_t* bytes) {
    if (handle_ == INVALID_HANDLE_VALUE || count == 0) {
        return;
    }
    if (count > kLargestBlock) {
        count = kLargestBlock;
    }
    std::uint8_t copy[kLargestBlock];
    std::memcpy(copy, bytes, count);
    DWORD written = 0;
    // A refused or short write shows as a missing answer from the instrument.
    ::WriteFile(handle_, copy, static_cast<DWORD>(count), &written, nullptr);
}

bool Win32SerialPort::readByte(std::uint8_t& place) {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::uint8_t byte = 0;
    DWORD received = 0;
    if (!::ReadFile(handle_, &byte, 1, &received, nullptr) || received != 1) {
        return false;
    }
    place = byte;
    return true;
}

template <typename Change>
bool Win32SerialPort::changeLineSettings(Change change) {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    DCB wanted{};
    wanted.DCBlength = sizeof wanted;
    if (!::GetCommState(handle_, &wanted)) {
        return false;
    }
    change(wanted);
    if (!::SetCommState(handle_, &wanted)) {
        return false;
    }
    DCB kept{};
    kept.DCBlength = sizeof kept;
    return ::GetCommState(handle_, &kept) && kept.BaudRate == wanted.BaudRate &&
           kept.ByteSize == wanted.ByteSize && kept.Parity == wanted.Parity &&
           kept.StopBits == wanted.StopBits;
}

bool Win32SerialPort::setBaudRate(std::uint32_t bitsPerSecond) {
    return changeLineSettings([bitsPerSecond](DCB& dcb) { dcb.BaudRate = bitsPerSecond; });
}

// The parity and stop-bit codes are the DCB's own (NOPARITY to SPACEPARITY, ONESTOPBIT to
// TWOSTOPBITS): they go to the driver as they are, and the driver refuses the others.
bool Win32SerialPort::setParity(std::uint8_t code) {
    return changeLineSettings([code](DCB& dcb) { dcb.Parity = code; });
}

bool Win32SerialPort::setByteSize(std::uint8_t dataBits) {
    return changeLineSettings([dataBits](DCB& dcb) { dcb.ByteSize = dataBits; });
}

bool Win32SerialPort::setStopBits(std::uint8_t code) {
    return changeLineSettings([code](DCB& dcb) { dcb.StopBits = code; });
}

}  // namespace

std::unique_ptr<SerialPort> makeSystemSerialPort(TickSource& ticks, std::string deviceFolder) {
    (void)deviceFolder;  // Windows names its ports itself; no folder entry stands for one
    return std::make_unique<Win32SerialPort>(ticks);
}

std::string_view systemPortNaming() {
    return "COMn: le port série COMn de Windows (\\\\.\\COMn à partir de COM10).";
}

}  // namespace kl720
