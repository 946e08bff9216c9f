#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/busy_wait.h"

namespace kl720 {

namespace {

constexpr std::string_view kOpenFailedText = "CreateFile failed!";
constexpr std::string_view kOpenFailedCaption = "ERROR";

bool speedCode(std::uint32_t bitsPerSecond, speed_t& code) {
    switch (bitsPerSecond) {
        case 1200:
            code = B1200;
            return true;
        case 2400:
            code = B2400;
            return true;
        case 4800:
            code = B4800;
            return true;
        case 9600:
            code = B9600;
            return true;
        case 19200:
            code = B19200;
            return true;
        case 38400:
            code = B38400;
            return true;
        case 57600:
            code = B57600;
            return true;
        case 115200:
            code = B115200;
            return true;
        case 230400:
            code = B230400;
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string devicePathForPort(int portNumber, const std::string& deviceFolder) {
    const std::string name = "COM" + std::to_string(portNumber);
    const std::string linked =
        (deviceFolder.empty() ? std::string(".") : deviceFolder) + "/" + name;
    struct stat entry {};
    if (::lstat(linked.c_str(), &entry) == 0) {
        return linked;
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

SerialPort::SerialPort(TickSource& ticks, MessageBoxes& boxes, std::string deviceFolder)
    : ticks_(ticks), boxes_(boxes), deviceFolder_(std::move(deviceFolder)) {}

SerialPort::~SerialPort() {
    close();
}

int SerialPort::open(int portNumber) {
    if (fd_ >= 0) {
        return openPortNumber_;
    }
    const std::string path = devicePathForPort(portNumber, deviceFolder_);
    // Non-blocking only for the open itself, so that a modem line without carrier cannot hang it.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    bool held = fd >= 0 && ::isatty(fd);
    // TIOCEXCL keeps other users out, but not root; the advisory lock keeps out the other
    // program (and a second open in this one) whoever runs it.
    if (held && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        held = false;
    }
    if (held && ::ioctl(fd, TIOCEXCL) != 0) {
        held = false;
    }
    if (!held) {
        if (fd >= 0) {
            ::close(fd);
        }
        openPortNumber_ = 0;
        boxes_.plainNotice(kOpenFailedText, kOpenFailedCaption);
        return 0;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    termios settings{};
    // The line must carry all 256 byte values unchanged: raw, no flow control, no translation.
    // A read waits through poll(), so the driver itself never waits (VMIN 0, VTIME 0).
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::tcgetattr(fd, &settings) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        openPortNumber_ = 0;
        return 0;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        openPortNumber_ = 0;
        return 0;
    }
    fd_ = fd;
    lineSettings_ = settings;
    openPortNumber_ = portNumber;
    return portNumber;
}

void SerialPort::close() {
    if (fd_ < 0) {
        return;
    }
    // The exclusive flag would outlive this descriptor while the other end keeps the device open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void SerialPort::writeByte(std::uint8_t byte) {
    if (fd_ < 0) {
        return;
    }
    ::ioctl(fd_, TIOCCBRK);  // nothing ever sets a break; a pseudo-terminal refuses this
    writeBlock(1, &byte);
}

void SerialPort::writeBlock(std::size_t count, const std::uint8_t* bytes) {
    if (fd_ < 0 || count == 0) {
        return;
    }
    if (count > kLargestBlock) {
        count = kLargestBlock;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // a refused write shows as a missing answer from the instrument
        }
        done += static_cast<std::size_t>(n);
    }
}

bool SerialPort::readByte(std::uint8_t& place) {
    if (fd_ < 0) {
        return false;
    }
    pollfd watch{fd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watch, 1, static_cast<int>(kReadTimeoutMs));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    if (!(watch.revents & POLLIN)) {
        // Hang-up without data: the other end is gone; the line counts as silent for the time-out.
        ::poll(nullptr, 0, static_cast<int>(kReadTimeoutMs));
        return false;
    }
    std::uint8_t byte = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) {
        return false;
    }
    place = byte;
    return true;
}

bool SerialPort::applyLineSettings() {
    const termios wanted = lineSettings_;
    // tcsetattr succeeds when any part of the change was taken; read back what the driver kept.
    if (::tcsetattr(fd_, TCSANOW, &lineSettings_) != 0 || ::tcgetattr(fd_, &lineSettings_) != 0) {
        return false;
    }
    const tcflag_t framing = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
    return (lineSettings_.c_cflag & framing) == (wanted.c_cflag & framing) &&
           ::cfgetospeed(&lineSettings_) == ::cfgetospeed(&wanted);
}

bool SerialPort::setBaudRate(std::uint32_t bitsPerSecond) {
    speed_t code{};
    if (fd_ < 0 || ::tcgetattr(fd_, &lineSettings_) != 0 || !speedCode(bitsPerSecond, code)) {
        return false;
    }
    ::cfsetispeed(&lineSettings_, code);
    ::cfsetospeed(&lineSettings_, code);
    return applyLineSettings();
}

bool SerialPort::setParity(std::uint8_t code) {
    if (fd_ < 0 || ::tcgetattr(fd_, &lineSettings_) != 0) {
        return false;
    }
    tcflag_t& c = lineSettings_.c_cflag;
    c &= ~(PARENB | PARODD | CMSPAR);
    switch (code) {
        case 0:
            break;
        case 1:
            c |= PARENB | PARODD;
            break;
        case 2:
            c |= PARENB;
            break;
        case 3:
            c |= PARENB | PARODD | CMSPAR;
            break;
        case 4:
            c |= PARENB | CMSPAR;
            break;
        default:
            return false;
    }
    return applyLineSettings();
}

bool SerialPort::setByteSize(std::uint8_t dataBits) {
    if (fd_ < 0 || ::tcgetattr(fd_, &lineSettings_) != 0) {
        return false;
    }
    tcflag_t size{};
    switch (dataBits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return false;
    }
    lineSettings_.c_cflag = (lineSettings_.c_cflag & ~CSIZE) | size;
    return applyLineSettings();
}

bool SerialPort::setStopBits(std::uint8_t code) {
    if (fd_ < 0 || ::tcgetattr(fd_, &lineSettings_) != 0) {
        return false;
    }
    switch (code) {
        case 0:
            lineSettings_.c_cflag &= ~CSTOPB;
            break;
        case 2:
            lineSettings_.c_cflag |= CSTOPB;
            break;
        default:
            return false;  // one and a half stop bits: POSIX has no such setting
    }
    return applyLineSettings();
}

void SerialPort::delayMs(std::uint32_t ms) {
    busyWaitMs(ticks_, ms);
}

std::optional<std::uint8_t> SerialPort::waitReply(Tick start, std::uint32_t limitMs) {
    while (ticksBetween(start, ticks_.now()) <= limitMs) {
        std::uint8_t byte = 0;
        if (readByte(byte)) {
            return byte;
        }
    }
    return std::nullopt;
}

}  // namespace kl720
