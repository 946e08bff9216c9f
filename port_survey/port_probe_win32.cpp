#include <windows.h>

#include "port_survey/port_probe.h"

// The test opening on Windows: the port opened without sharing, as the programs open it, its
// record read to tell a serial line from another device, and closed, with no SetCommState and no
// EscapeCommFunction. The driver keeps a port's settings from one handle to the next, so they are
// as the last program left them. As on Linux, an idle port's DTR and RTS go up at the open as the
// driver's settings ask and down again at the close, where they were.

namespace kl720 {

namespace {

PortState stateForError(DWORD error) {
    switch (error) {
        // Without sharing, a port another handle holds answers "access denied".
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return PortState::Held;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_BAD_UNIT:
            return PortState::Absent;
        default:
            return PortState::Refused;
    }
}

}  // namespace

ProbeResult probePort(const std::string& device) {
    const HANDLE handle = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return {stateForError(error), static_cast<int>(error)};
    }
    DCB settings{};
    settings.DCBlength = sizeof settings;
    const bool serial = ::GetCommState(handle, &settings) != 0;
    const DWORD error = serial ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    return serial ? ProbeResult{PortState::Opens, 0}
                  : ProbeResult{PortState::Refused, static_cast<int>(error)};
}

}  // namespace kl720
