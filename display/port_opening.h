#pragma once

#include "display/message_boxes.h"
#include "link/serial_port.h"

namespace kl720 {

// Opens port n and, when it cannot be held, shows the port layer's notice "CreateFile failed!"
// (caption "ERROR", no beep, no icon). A port already held is kept and nothing is shown.
PortOpening openPortOrNotify(SerialPort& port, int portNumber, MessageBoxes& boxes);

}  // namespace kl720
