/*
 * Opens the simulator's device path as a PC program would and moves plain bytes over it. The
 * constructor sets up a raw line with two stop bits; the setters later read the current settings,
 * change their own bits and write the result back, so that each leaves the others' choices in
 * place. Tests can thereby put the line in a state that PseudoTerminal::lineSettings then reports
 * from the other side.
 */
#include "simulator/pty/raw_pc_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "simulator/pty/descriptor_io.h"

namespace kl720::sim {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Takes fewer rates than the terminal side can report: 1200, for one, throws here.
speed_t speedCode(unsigned bitsPerSecond) {
    switch (bitsPerSecond) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            throw std::invalid_argument("unsupported speed " + std::to_string(bitsPerSecond));
    }
}

}  // namespace

RawPcPort::RawPcPort(const std::string& devicePath, unsigned bitsPerSecond) {
    fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        fail("open the simulator's device");
    }
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        fail("tcgetattr");
    }
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem control lines, which a pseudo-terminal does not have, and CREAD
    // enables the receiver.
    settings.c_cflag |= CLOCAL | CREAD | CSTOPB;
    settings.c_cflag &= ~(PARENB | CRTSCTS);
    // With both at 0 a read returns at once with whatever is there, so waiting is left to the
    // timeout of readByteWithin.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, speedCode(bitsPerSecond));
    ::cfsetospeed(&settings, speedCode(bitsPerSecond));
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
}

RawPcPort::~RawPcPort() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void RawPcPort::write(const std::vector<std::uint8_t>& bytes) {
    writeEvery(fd_, bytes, "write to the simulator");
}

std::optional<std::uint8_t> RawPcPort::read(int timeoutMs) {
    return readByteWithin(fd_, timeoutMs);
}

std::vector<std::uint8_t> RawPcPort::read(std::size_t count, int timeoutMs) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        // The timeout starts anew for each byte. With a count of 3 and 100 ms, bytes at 90 and 180
        // ms and then silence end the call at about 280 ms with two bytes.
        const std::optional<std::uint8_t> byte = read(timeoutMs);
        if (!byte) {
            break;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

void RawPcPort::setFraming(unsigned dataBits, char parity, unsigned stopBits) {
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        fail("tcgetattr");
    }
    // The size is a field of several bits, not a flag, so the old value must be cleared before a
    // new one is ORed in.
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // Any value other than 5, 6 or 7 selects 8 bits; likewise a parity other than 'E' or 'O' means
    // none, and a stop bit count other than 2 means one.
    settings.c_cflag |= dataBits == 5 ? CS5 : dataBits == 6 ? CS6 : dataBits == 7 ? CS7 : CS8;
    if (parity == 'E') {
        settings.c_cflag |= PARENB;
    } else if (parity == 'O') {
        settings.c_cflag |= PARENB | PARODD;
    }
    if (stopBits == 2) {
        settings.c_cflag |= CSTOPB;
    }
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
}

// An unsupported speed throws before tcsetattr, so the line keeps its earlier settings.
void RawPcPort::setSpeed(unsigned bitsPerSecond) {
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        fail("tcgetattr");
    }
    ::cfsetispeed(&settings, speedCode(bitsPerSecond));
    ::cfsetospeed(&settings, speedCode(bitsPerSecond));
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
}

void RawPcPort::setRaw(bool raw) {
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        fail("tcgetattr");
    }
    if (raw) {
        // Clears the same flags that PseudoTerminal::lineSettings tests, including the IXON set by
        // the other branch.
        settings.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        settings.c_oflag &= ~OPOST;
        settings.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    } else {
        settings.c_iflag |= IXON;  // software flow control alone already spoils the line
    }
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
}

}  // namespace kl720::sim
