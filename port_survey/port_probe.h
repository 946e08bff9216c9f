#pragma once

#include <string>

#include "port_survey/port_record.h"

namespace kl720 {

// What one test opening of a device found.
struct ProbeResult {
    PortState state = PortState::Refused;
    int error = 0;  // the system's error code behind a state other than Opens, 0 when none
};

// Opens the device for reading and writing and closes it again, changing neither its line
// settings nor its control lines, to learn whether this account may open it now and whether
// another program holds it. The backends say what the system does at the open and the close.
ProbeResult probePort(const std::string& device);

}  // namespace kl720
