#pragma once

#include <optional>
#include <string>

#include "link/serial_port.h"

namespace kl720 {

// The port number that "COMn" names (any case), or none when the name is not of that form.
std::optional<int> comPortNumber(const std::string& name);

// Opens the port the operator named: "COMn" as the windows number their ports, anything else as
// the path of a device.
PortOpening openNamedPort(SerialPort& port, const std::string& name);

// One line saying which port could not be held and why; on Linux a refused access names the
// group that gives it.
std::string portFailureLine(const std::string& name, const PortOpening& opening);

}  // namespace kl720
