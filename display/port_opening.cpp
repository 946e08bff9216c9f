/*
 * Opens the port, shows the notice if it is not held, and returns the result either way.
 */
#include "display/port_opening.h"

namespace kl720 {

PortOpening openPortOrNotify(SerialPort& port, int portNumber, MessageBoxes& boxes) {
    PortOpening opening = port.open(portNumber);
    if (!opening.held) {
        boxes.plainNotice("CreateFile failed!", "ERROR");
    }
    return opening;
}

}  // namespace kl720
