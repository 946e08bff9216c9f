/*
 * Decides how an operator's port name is understood, opens the port accordingly and words a
 * failure to open it. A name that parses as "COMn" is opened by number; any other goes unchanged
 * to the port as a device path. The parser is also used by the ports command, so both read names
 * alike.
 */
#include "console/port_choice.h"

#include <cctype>
#include <charconv>

#include "settings/standard_error.h"

namespace kl720 {

// At least one digit must follow "COM", and the digits must run to the end: "com12" gives 12,
// while "COM" and "COM7x" give none. A number too large for int gives none as well. The range is
// not checked here, so "COM0" gives 0.
std::optional<int> comPortNumber(const std::string& name) {
    if (name.size() < 4) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // The cast matters because toupper is undefined for a negative char, which a byte of an
        // accented letter can be.
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return std::nullopt;
        }
    }
    int number = 0;
    const char* digits = name.data() + 3;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(digits, end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

PortOpening openNamedPort(SerialPort& port, const std::string& name) {
    if (const std::optional<int> number = comPortNumber(name)) {
        return port.open(*number);
    }
    return port.openDevice(name);
}

std::string portFailureLine(const std::string& name, const PortOpening& opening) {
    std::string line = "port " + name;
    // The device is added only when it tells more than the name: COM3 resolved to /dev/ttyS2 gives
    // "port COM3 (/dev/ttyS2): ".
    if (!opening.device.empty() && opening.device != name) {
        line += " (" + opening.device + ")";
    }
    line += ": ";
    switch (opening.failure) {
        case OpenFailure::NoSuchPort:
            line += "aucun port de ce nom";
            break;
        case OpenFailure::AccessDenied:
            line += "accès refusé";
#ifdef __linux__
            line +=
                " (le compte doit être membre du groupe dialout: sudo usermod -aG dialout "
                "$USER, puis se reconnecter)";
#endif
            break;
        case OpenFailure::InUse:
            line += "déjà utilisé par un autre programme";
            break;
        case OpenFailure::NotASerialPort:
            line += "ce n'est pas un port série";
            break;
        default:
            line += "ouverture refusée";
            if (opening.systemError != 0) {
                line.append(" (").append(systemErrorText(opening.systemError)).append(")");
            }
            break;
    }
    return line;
}

}  // namespace kl720
