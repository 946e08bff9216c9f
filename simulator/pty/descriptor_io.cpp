/*
 * Reads one byte within a time limit and writes a whole buffer on a file descriptor, carrying on
 * when a signal interrupts the wait or the write.
 */
#include "simulator/pty/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kl720::sim {

std::optional<std::uint8_t> readByteWithin(int fd, int timeoutMs) {
    pollfd watch{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watch, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A time-out, a poll error and a hang-up with nothing to read look the same to the caller: no
    // byte.
    if (ready <= 0 || !(watch.revents & POLLIN)) {
        return std::nullopt;
    }
    std::uint8_t byte = 0;
    if (::read(fd, &byte, 1) != 1) {
        return std::nullopt;
    }
    return byte;
}

void writeEvery(int fd, const std::vector<std::uint8_t>& bytes, const char* what) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may accept only part of the bytes, so `done` marks where the next call resumes.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::system_error(errno, std::generic_category(), what);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace kl720::sim
