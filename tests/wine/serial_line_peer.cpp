// The Linux end of a pseudo-terminal for the serial port's checks under Wine. It prints the
// device path of the other end, which Wine maps to a COM port, then answers commands that the
// Windows test program sends over the line itself:
//   'L'          the device's line settings as the driver holds them: the speed in bit/s (4 bytes,
//                least significant first), the data bits, the parity ('N', 'O', 'E', 'M' or 'S'),
//                the stop bits (1 or 2) and 1 when the line is raw (no translation, no echo, no
//                software flow control), otherwise 0
//   'T'          the 256 byte values 00h to FFh, in order
//   'R'          takes 256 bytes, then tells how they came: the count taken (2 bytes), the first
//                position whose byte is not its own value (2 bytes, FFFFh for none) and the byte
//                found there
//   'D' n        one byte, 5Ah, after n milliseconds
// Anything else is taken and dropped. The peer ends on SIGTERM, on SIGINT, or after the seconds
// given with --exit-after.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

constexpr int kSilenceMs = 2000;
constexpr std::size_t kByteValues = 256;
constexpr std::uint8_t kDelayedByte = 0x5A;

struct Line {
    int master = -1;
    int device = -1;  // kept open so that the line stays up while the program closes its end
};

std::optional<Line> openLine(std::string& devicePath) {
    Line line;
    line.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (line.master < 0 || ::grantpt(line.master) != 0 || ::unlockpt(line.master) != 0) {
        return std::nullopt;
    }
    const char* name = ::ptsname(line.master);
    if (name == nullptr) {
        return std::nullopt;
    }
    devicePath = name;
    line.device = ::open(name, O_RDWR | O_NOCTTY);
    termios settings{};
    if (line.device < 0 || ::tcgetattr(line.device, &settings) != 0) {
        return std::nullopt;
    }
    // A Windows serial driver starts with no flow control and no translation; a pseudo-terminal
    // starts as an interactive terminal (echo, line editing, XON/XOFF). The program keeps what
    // the driver holds, so the line starts as a serial port's would.
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(line.device, TCSANOW, &settings) != 0) {
        return std::nullopt;
    }
    return line;
}

std::optional<std::uint8_t> readByte(int fd, int timeoutMs) {
    pollfd watch{fd, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopRequested) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return std::nullopt;
        }
        const int ready = ::poll(&watch, 1, static_cast<int>(left));
        if (ready < 0) {
            continue;  // a signal; the loop checks for a stop
        }
        if (ready == 0) {
            return std::nullopt;
        }
        std::uint8_t byte = 0;
        if (::read(fd, &byte, 1) == 1) {
            return byte;
        }
    }
    return std::nullopt;
}

void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint32_t bitsPerSecond(speed_t code) {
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
            return 0;
    }
}

std::vector<std::uint8_t> lineSettingsReport(int device) {
    termios settings{};
    if (::tcgetattr(device, &settings) != 0) {
        return {0, 0, 0, 0, 0, '?', 0, 0};
    }
    const std::uint32_t speed = bitsPerSecond(::cfgetospeed(&settings));
    std::uint8_t dataBits = 8;
    switch (settings.c_cflag & CSIZE) {
        case CS5:
            dataBits = 5;
            break;
        case CS6:
            dataBits = 6;
            break;
        case CS7:
            dataBits = 7;
            break;
        default:
            break;
    }
    char parity = 'N';
    if (settings.c_cflag & PARENB) {
        const bool odd = (settings.c_cflag & PARODD) != 0;
        parity = (settings.c_cflag & CMSPAR) ? (odd ? 'M' : 'S') : (odd ? 'O' : 'E');
    }
    const std::uint8_t stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    const bool raw = (settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
                     (settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP)) == 0 &&
                     (settings.c_oflag & OPOST) == 0;
    return {static_cast<std::uint8_t>(speed),
            static_cast<std::uint8_t>(speed >> 8),
            static_cast<std::uint8_t>(speed >> 16),
            static_cast<std::uint8_t>(speed >> 24),
            dataBits,
            static_cast<std::uint8_t>(parity),
            stopBits,
            static_cast<std::uint8_t>(raw ? 1 : 0)};
}

std::vector<std::uint8_t> receptionReport(int master) {
    std::size_t count = 0;
    std::size_t firstWrong = 0xFFFF;
    std::uint8_t wrongByte = 0;
    while (count < kByteValues) {
        const std::optional<std::uint8_t> byte = readByte(master, kSilenceMs);
        if (!byte) {
            break;
        }
        if (*byte != count && firstWrong == 0xFFFF) {
            firstWrong = count;
            wrongByte = *byte;
        }
        ++count;
    }
    return {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(firstWrong), static_cast<std::uint8_t>(firstWrong >> 8),
            wrongByte};
}

void serve(const Line& line) {
    while (!stopRequested) {
        const std::optional<std::uint8_t> command = readByte(line.master, 200);
        if (!command) {
            continue;
        }
        switch (*command) {
            case 'L':
                writeAll(line.master, lineSettingsReport(line.device));
                break;
            case 'T': {
                std::vector<std::uint8_t> every(kByteValues);
                for (std::size_t i = 0; i < every.size(); ++i) {
                    every[i] = static_cast<std::uint8_t>(i);
                }
                writeAll(line.master, every);
                break;
            }
            case 'R':
                writeAll(line.master, receptionReport(line.master));
                break;
            case 'D':
                if (const std::optional<std::uint8_t> ms = readByte(line.master, kSilenceMs)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
                    writeAll(line.master, {kDelayedByte});
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned exitAfterSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) {
            exitAfterSeconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: %s [--exit-after SECONDS]\n", argv[0]);
            return 2;
        }
    }
    struct sigaction action {};
    action.sa_handler = requestStop;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    if (exitAfterSeconds > 0) {
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(exitAfterSeconds);
    }

    std::string devicePath;
    const std::optional<Line> line = openLine(devicePath);
    if (!line) {
        std::perror("serial_line_peer: no pseudo-terminal");
        return 1;
    }
    std::printf("%s\n", devicePath.c_str());
    std::fflush(stdout);
    serve(*line);
    return 0;
}
