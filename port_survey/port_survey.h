#pragma once

#include <string>
#include <vector>

#include "port_survey/port_record.h"

namespace kl720 {

// Where the system tells of its devices and processes (Linux); a test gives a tree of its own.
// Windows reads its registry and ignores these.
struct SurveyPlaces {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
};

// Every serial port of the machine, and every device the working folder's COMn links lead to,
// each opened once to test it, without a change to its line settings or its control lines (see
// port_probe.h). Sorted by the first COMn that reaches it, then by name.
std::vector<PortRecord> surveyPorts(const std::string& folder, const SurveyPlaces& places = {});

// One device examined as `surveyPorts` does, whether or not the system lists it: `device` as
// SerialPort::deviceForPort gives it, or a path the operator typed.
PortRecord examinePort(const std::string& folder, const std::string& device,
                       const SurveyPlaces& places = {});

}  // namespace kl720
