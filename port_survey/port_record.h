#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kl720 {

// Whether this account may open a port now, as a test opening found it.
enum class PortState {
    Opens,    // it opened, and nobody holds it exclusively
    Denied,   // the account has no right to read and write it
    Held,     // another program holds it: exclusive mode, or the lock the KL720 programs take
    Absent,   // no device, or no hardware behind the name
    Refused,  // the system refused it for another reason, or it is no serial line
};

// Another process that has the port open.
struct PortHolder {
    long pid = 0;
    std::string command;  // its name as the system shows it (comm on Linux)
};

// One serial port of the machine as `kl720 ports` shows it.
struct PortRecord {
    std::string device;              // the system's name: "/dev/ttyUSB0", "COM7"
    std::string description;         // what the system says of the adapter; may be empty
    std::vector<int> portNumbers;    // the COMn that open it, smallest first
    std::vector<std::string> links;  // the working folder's COMn links that lead to it
    PortState state = PortState::Refused;
    std::string cause;      // one French line; empty when it opens
    std::string remedy;     // what to do about the cause
    std::string numbering;  // how to give it a COMn the windows offer, when none leads to it
    std::vector<PortHolder> holders;  // other processes that have it open, where visible
};

constexpr std::string_view stateName(PortState state) {
    switch (state) {
        case PortState::Opens:
            return "ouvrable";
        case PortState::Denied:
            return "accès refusé";
        case PortState::Held:
            return "occupé";
        case PortState::Absent:
            return "absent";
        default:
            return "refusé";
    }
}

}  // namespace kl720
