#pragma once

#include <optional>
#include <string>

#include "line_setup/port_opening.h"
#include "link/serial_port.h"

namespace kl720 {

// The port number that "COMn" names (any case), or none when the name is not of that form.
std::optional<int> comPortNumber(const std::string& name);

// Opens the port the operator named: "COMn" as the windows number their ports, anything else as
// the path of a device.
PortOpening openNamedPort(SerialPort& port, const std::string& name);

}  // namespace kl720
