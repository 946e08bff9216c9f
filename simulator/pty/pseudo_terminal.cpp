/*
 * Plays a serial port with a pseudo-terminal pair: a program opens the device side, by its own
 * name or through a COMn link, and the simulator reads and writes the master side. The constructor
 * opens both sides and makes the device raw; afterwards bytes pass through the master descriptor,
 * while the line settings are read from the device descriptor, because all descriptors of one
 * device share them. The links belong to the terminal and must go before its descriptors close.
 */
#include "simulator/pty/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "simulator/pty/descriptor_io.h"

namespace kl720::sim {

namespace {

// Reads errno, so it must directly follow the failed call, before anything else can overwrite it.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

unsigned rateOf(speed_t code) {
    switch (code) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            // Any other code gives 0, which makes InstrumentLine skip its pacing for the byte.
            return 0;
    }
}

// Where `path` leads, or nothing when it is no symbolic link.
std::string linkTarget(const std::string& path) {
    std::string target(256, '\0');
    while (true) {
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long target short without an error, so a result that fills the buffer
        // may be incomplete: 256 bytes returned into 256 means another try with 512.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

std::string portLinkPath(const std::string& folder, int portNumber) {
    return folder + "/COM" + std::to_string(portNumber);
}

void checkReplaceableByLink(const std::string& path) {
    struct stat entry {};
    // lstat looks at the entry itself; stat would follow a link and judge the device it leads to,
    // so an earlier port link would be refused.
    if (::lstat(path.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        return;  // a link, or nothing there (making the link then names any cause)
    }
    const char* kind = S_ISREG(entry.st_mode)   ? "a regular file"
                       : S_ISDIR(entry.st_mode) ? "a folder"
                                                : "a special file";
    throw std::runtime_error("will not replace " + path + ": it is " + kind +
                             ", not a symbolic link");
}

PortLink::PortLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
    // The check has to come before the unlink, which would delete a regular file just as readily.
    // The unlink in turn has to come before symlink, which fails on a name that exists.
    checkReplaceableByLink(path_);
    ::unlink(path_.c_str());
    if (::symlink(target_.c_str(), path_.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot link " + path_);
    }
}

// Emptying the source's path keeps its destructor from removing the link that this object now
// owns, as would happen when links_ grows and moves its elements.
PortLink::PortLink(PortLink&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::move(other.target_)) {}

PortLink::~PortLink() {
    if (!path_.empty() && linkTarget(path_) == target_) {
        ::unlink(path_.c_str());
    }
}

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        fail("posix_openpt");
    }
    // The device side can be opened only after both calls have succeeded.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        fail("unlockpt");
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        fail("ptsname_r");
    }
    devicePath_ = name;
    // With no descriptor of the device side open, Linux fails reads on the master with EIO; this
    // one keeps the line alive between two programs.
    device_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device_ < 0) {
        fail("open device side");
    }
    // Until a program configures the line, bytes pass through unchanged.
    termios settings{};
    if (::tcgetattr(device_, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(device_, TCSANOW, &settings);
    }
}

PseudoTerminal::~PseudoTerminal() {
    // Members are destroyed only after this body, so without the clear the descriptors would close
    // first. A new terminal could then get the same device name, and its link, having the same
    // target, would be taken for this one's and removed.
    links_.clear();  // while the device name is still this one's
    if (device_ >= 0) {
        ::close(device_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void PseudoTerminal::linkAsPort(const std::string& folder, int portNumber) {
    links_.emplace_back(portLinkPath(folder, portNumber), devicePath_);
}

LineSettings PseudoTerminal::lineSettings() const {
    termios t{};
    if (::tcgetattr(device_, &t) != 0) {
        fail("tcgetattr");
    }
    LineSettings s;
    s.bitsPerSecond = rateOf(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.dataBits = 5;
            break;
        case CS6:
            s.dataBits = 6;
            break;
        case CS7:
            s.dataBits = 7;
            break;
        default:
            s.dataBits = 8;
            break;
    }
    // PARENB decides first, as the other two bits mean nothing without it. CMSPAR then turns odd
    // into mark and even into space: PARENB, CMSPAR and PARODD together give 'M'.
    if (!(t.c_cflag & PARENB)) {
        s.parity = 'N';
    } else if (t.c_cflag & CMSPAR) {
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    } else {
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    // One of these flags is enough to make the line count as not raw, so IXON alone does.
    s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
    return s;
}

std::optional<std::uint8_t> PseudoTerminal::readByte(int timeoutMs) {
    return readByteWithin(master_, timeoutMs);
}

bool PseudoTerminal::inputWaiting() {
    pollfd watch{master_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // poll also returns a positive count for a hang-up or an error alone, hence the look at
    // POLLIN.
    return ready > 0 && (watch.revents & POLLIN);
}

void PseudoTerminal::write(const std::vector<std::uint8_t>& bytes) {
    writeEvery(master_, bytes, "write to pseudo-terminal");
}

void PseudoTerminal::writeByte(std::uint8_t byte) {
    write({byte});
}

bool PseudoTerminal::waitWritable(int timeoutMs) {
    pollfd watch{master_, POLLOUT, 0};
    int ready = 0;
    do {
        // After a signal the wait starts again with the full timeout.
        ready = ::poll(&watch, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watch.revents & POLLOUT);
}

void PseudoTerminal::discardInput() {
    // A timeout of 0 ends the loop at the first look that finds nothing waiting.
    while (readByte(0)) {
    }
}

}  // namespace kl720::sim
