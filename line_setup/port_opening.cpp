/*
 * Opens a numbered port and turns a failure into one line giving its cause. The result goes back
 * to the caller either way, so a port that cannot be held is reported without stopping the
 * caller's next steps.
 */
#include "line_setup/port_opening.h"

#include <cerrno>

#include "system/file_places.h"
#include "system/standard_error.h"

namespace kl720 {

std::string portFailureLine(const std::string& name, const PortOpening& opening) {
    std::string line = "port " + name;
    // The device is added only when it says more than the name: "COM3" on "/dev/ttyS2" starts the
    // line with "port COM3 (/dev/ttyS2): ".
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
            // A loop of links has its own wording and other errors take the system's text; an
            // error of 0 adds nothing, as there is no code to explain.
            if (opening.systemError == ELOOP) {
                line.append(" (").append(kLinksLoop).append(")");
            } else if (opening.systemError != 0) {
                line.append(" (").append(systemErrorText(opening.systemError)).append(")");
            }
            break;
    }
    return line;
}

PortOpening openPortOrNotify(SerialPort& port, int portNumber, MessageBoxes& boxes) {
    PortOpening opening = port.open(portNumber);
    if (!opening.held) {
        const std::string reason = portFailureLine("COM" + std::to_string(portNumber), opening);
        boxes.portFailureCause(reason);
        boxes.plainNotice("CreateFile failed!", "ERROR");
    }
    return opening;
}

}  // namespace kl720
