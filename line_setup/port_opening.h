#pragma once

#include <string>

#include "display/message_boxes.h"
#include "link/serial_port.h"

namespace kl720 {

// One line saying which port could not be held and why; on Linux a refused access names the
// group that gives it.
std::string portFailureLine(const std::string& name, const PortOpening& opening);

// Opens port n and, when it cannot be held, shows the port layer's notice "CreateFile failed!"
// (caption "ERROR", no beep, no icon), after handing the reason to the boxes' portFailureCause
// (standard error, and the desktop for a program started from its menu). A port already held is
// kept and nothing is shown.
PortOpening openPortOrNotify(SerialPort& port, int portNumber, MessageBoxes& boxes);

}  // namespace kl720
