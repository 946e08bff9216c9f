#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "port_survey/port_probe.h"

// The test opening on Linux. The open is non-blocking, so that a line without carrier cannot hang
// it, and takes no controlling terminal; nothing here calls tcsetattr or sets a modem line. What
// the kernel itself does: when no other process has the port open, the open raises DTR and RTS
// (as any open of a serial port does), and the close, being the last, drops them again when
// HUPCL is set (the default), which is how the port was left by its last close; with HUPCL clear
// they stay raised, as they already were. A port that another process has open keeps its lines:
// this open is not the first, nor this close the last. So the lines end as they began, after at
// most a pulse as long as the test on an idle port.

namespace kl720 {

namespace {

PortState stateForError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return PortState::Denied;
        case EBUSY:  // another process set exclusive mode (TIOCEXCL), and this is not root
            return PortState::Held;
        case ENOENT:
        case ENOTDIR:
        case ENXIO:
        case ENODEV:
        case EIO:  // a legacy UART name with nothing behind it
            return PortState::Absent;
        default:
            return PortState::Refused;
    }
}

// Exclusive mode keeps every other account out but lets root in: read it instead of trusting
// the open. Then the lock the KL720 programs take while they hold a port.
ProbeResult heldOrFree(int fd) {
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        return {PortState::Held, EBUSY};
    }
#endif
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return {error == EWOULDBLOCK ? PortState::Held : PortState::Refused, error};
    }
    ::flock(fd, LOCK_UN);
    return {PortState::Opens, 0};
}

}  // namespace

ProbeResult probePort(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {stateForError(error), error};
    }
    const ProbeResult result =
        ::isatty(fd) ? heldOrFree(fd) : ProbeResult{PortState::Refused, ENOTTY};
    ::close(fd);
    return result;
}

}  // namespace kl720
