#include <fcntl.h>
#ifdef __linux__
#include <linux/serial.h>
#endif
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "link/serial_port.h"

// The serial port on a POSIX system (termios). Port n is the entry "COMn" of the device folder
// when it exists (a link to /dev/ttyUSB0, or to the simulator's pseudo-terminal), otherwise
// /dev/ttyS(n-1).

namespace kl720 {

namespace {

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

OpenFailure failureFor(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return OpenFailure::NoSuchPort;
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenFailure::AccessDenied;
        case EBUSY:
        case EWOULDBLOCK:
            return OpenFailure::InUse;
        case ENOTTY:
        case EISDIR:  // a folder named as a port
            return OpenFailure::NotASerialPort;
        default:
            return OpenFailure::Other;
    }
}

// A USB serial adapter hands received bytes on at its latency timer, 16 ms by default on common
// chips: each answer of a stop-and-wait exchange would wait that long. The driver is asked to
// hand them on at once; a driver that has no such setting (a pseudo-terminal) is left as it is.
void askForLowLatency(int fd) {
#ifdef __linux__
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0 && (serial.flags & ASYNC_LOW_LATENCY) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }
#else
    (void)fd;
#endif
}

class PosixSerialPort : public SerialPort {
  public:
    PosixSerialPort(TickSource& ticks, std::string deviceFolder)
        : SerialPort(ticks), deviceFolder_(std::move(deviceFolder)) {}
    ~PosixSerialPort() override { close(); }

    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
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
    bool applyLineSettings();

    std::string deviceFolder_;
    int fd_ = -1;
    termios lineSettings_{};
};

std::string PosixSerialPort::deviceForPort(int portNumber) const {
    const std::string name = "COM" + std::to_string(portNumber);
    const std::string linked =
        (deviceFolder_.empty() ? std::string(".") : deviceFolder_) + "/" + name;
    struct stat entry {};
    if (::lstat(linked.c_str(), &entry) == 0) {
        return linked;
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

PortOpening PosixSerialPort::openHandle(const std::string& device) {
    const auto refuse = [&device](int fd, int error) {
        if (fd >= 0) {
            ::close(fd);
        }
        return PortOpening{false, failureFor(error), error, device};
    };
    // Non-blocking only for the open itself, so that a modem line without carrier cannot hang it.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return refuse(fd, errno);
    }
    if (!::isatty(fd)) {
        return refuse(fd, ENOTTY);
    }
    // TIOCEXCL keeps other users out, but not root; the advisory lock keeps out the other
    // program (and a second open in this one) whoever runs it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        return refuse(fd, errno);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    termios settings{};
    // The line must carry all 256 byte values unchanged: raw, no flow control, no translation.
    // A read waits through poll(), so the driver itself never waits (VMIN 0, VTIME 0).
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::tcgetattr(fd, &settings) != 0) {
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        return refuse(fd, error);
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        return refuse(fd, error);
    }
    askForLowLatency(fd);
    fd_ = fd;
    lineSettings_ = settings;
    return {true, OpenFailure::None, 0, device};
}

void PosixSerialPort::close() {
    if (fd_ < 0) {
        return;
    }
    // The exclusive flag would outlive this descriptor while the other end keeps the device open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool PosixSerialPort::heldPortGone() const {
    if (fd_ < 0) {
        return false;
    }
    // A hung-up terminal (a USB adapter pulled out, the other end of a pseudo-terminal closed)
    // reports POLLHUP whatever was asked, and refuses every request with EIO from then on.
    pollfd watched{fd_, 0, 0};
    if (::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    termios settings{};
    return ::tcgetattr(fd_, &settings) != 0 && (errno == EIO || errno == ENODEV || errno == ENXIO);
}

void PosixSerialPort::writeByte(std::uint8_t byte) {
    if (fd_ < 0) {
        return;
    }
    ::ioctl(fd_, TIOCCBRK);  // nothing ever sets a break; a pseudo-terminal refuses this
    writeBlock(1, &byte);
}

void PosixSerialPort::writeBlock(std::size_t count, const std::uint8_t* bytes) {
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

bool PosixSerialPort::readByte(std::uint8_t& place) {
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

bool PosixSerialPort::applyLineSettings() {
    const termios wanted = lineSettings_;
    // tcsetattr succeeds when any part of the change was taken; read back what the driver kept.
    if (::tcsetattr(fd_, TCSANOW, &lineSettings_) != 0 || ::tcgetattr(fd_, &lineSettings_) != 0) {
        return false;
    }
    const tcflag_t framing = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
    return (lineSettings_.c_cflag & framing) == (wanted.c_cflag & framing) &&
           ::cfgetospeed(&lineSettings_) == ::cfgetospeed(&wanted);
}

bool PosixSerialPort::setBaudRate(std::uint32_t bitsPerSecond) {
    speed_t code{};
    if (fd_ < 0 || ::tcgetattr(fd_, &lineSettings_) != 0 || !speedCode(bitsPerSecond, code)) {
        return false;
    }
    ::cfsetispeed(&lineSettings_, code);
    ::cfsetospeed(&lineSettings_, code);
    return applyLineSettings();
}

bool PosixSerialPort::setParity(std::uint8_t code) {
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

bool PosixSerialPort::setByteSize(std::uint8_t dataBits) {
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

bool PosixSerialPort::setStopBits(std::uint8_t code) {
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

}  // namespace

std::unique_ptr<SerialPort> makeSystemSerialPort(TickSource& ticks, std::string deviceFolder) {
    return std::make_unique<PosixSerialPort>(ticks, std::move(deviceFolder));
}

std::string_view systemPortNaming() {
    return "COMn: l'entrée COMn du dossier de travail, sinon /dev/ttyS(n-1).";
}

}  // namespace kl720
