#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "link/serial_port.h"
#include "link/tick.h"
#include "port_survey/access_facts.h"
#include "port_survey/port_advice.h"
#include "port_survey/port_holders.h"
#include "port_survey/port_probe.h"
#include "port_survey/port_survey.h"
#include "port_survey/sysfs_ports.h"
#include "system/standard_error.h"

// The survey on Linux: sysfs for the machine's ports, the working folder's COMn links for the
// windows' numbering (as the serial port itself looks them up), /proc for the processes that
// hold a port.

namespace kl720 {

namespace fs = std::filesystem;

namespace {

// The device a name leads to: the link followed to its end; a link that leads nowhere gives the
// name it holds, so that the row shows what is missing.
std::string resolvedName(const std::string& name) {
    std::error_code error;
    const fs::path resolved = fs::canonical(name, error);
    if (!error) {
        return resolved.string();
    }
    const fs::path target = fs::read_symlink(name, error);
    if (error) {
        return name;
    }
    return (target.is_absolute() ? target : fs::path(name).parent_path() / target)
        .lexically_normal()
        .string();
}

// Which COMn of the windows lead to each device, and through which links of the working folder.
struct Numbering {
    std::map<std::string, std::vector<int>> numbers;
    std::map<std::string, std::vector<std::string>> links;
};

Numbering windowsNumbering(const std::string& folder) {
    SystemTick ticks;
    const std::unique_ptr<SerialPort> port = makeSystemSerialPort(ticks, folder);
    Numbering numbering;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::string name = port->deviceForPort(n);
        struct stat entry {};
        if (::lstat(name.c_str(), &entry) != 0) {
            continue;
        }
        const std::string device = resolvedName(name);
        numbering.numbers[device].push_back(n);
        if (S_ISLNK(entry.st_mode)) {
            numbering.links[device].push_back(name);
        }
    }
    return numbering;
}

Advice adviceFor(const PortRecord& record, const ProbeResult& probe, const struct stat* node) {
    switch (probe.state) {
        case PortState::Opens:
            return {};
        case PortState::Denied:
            if (node != nullptr) {
                return deniedAdvice(record.device, accessFacts(*node));
            }
            return refusedAdvice(systemErrorText(probe.error));
        case PortState::Held:
            return heldAdvice(record.device, record.holders, true);
        case PortState::Absent:
            return absentAdvice(record.device, probe.error);
        default:
            return probe.error == ENOTTY ? Advice{"ce n'est pas un port série", ""}
                                         : refusedAdvice(systemErrorText(probe.error));
    }
}

// Everything but the description: the numbering, the holders, the test opening and its advice.
PortRecord recordFor(const std::string& device, std::string description, const Numbering& numbering,
                     const HolderIndex& holders) {
    PortRecord record;
    record.device = device;
    record.description = std::move(description);
    if (const auto found = numbering.numbers.find(device); found != numbering.numbers.end()) {
        record.portNumbers = found->second;
    }
    if (const auto found = numbering.links.find(device); found != numbering.links.end()) {
        record.links = found->second;
    }
    struct stat node {};
    const bool there = ::stat(device.c_str(), &node) == 0 && S_ISCHR(node.st_mode);
    if (there) {
        record.holders = holders.holdersOf(node.st_rdev);
    }
    const ProbeResult probe = probePort(device);
    record.state = probe.state;
    const Advice advice = adviceFor(record, probe, there ? &node : nullptr);
    record.cause = advice.cause;
    record.remedy = advice.remedy;
    // A COMn for a device that is not there would lead nowhere either.
    if (probe.state != PortState::Absent) {
        record.numbering = linkRemedy(device, record.portNumbers);
    }
    return record;
}

std::string descriptionOf(const std::string& device, const std::vector<SystemPort>& system) {
    for (const SystemPort& port : system) {
        if (resolvedName(port.device) == device) {
            return port.description;
        }
    }
    return device.starts_with("/dev/pts/") ? "pseudo-terminal" : "";
}

bool listedBefore(const PortRecord& a, const PortRecord& b) {
    const int first = a.portNumbers.empty() ? kLastPortNumber + 1 : a.portNumbers.front();
    const int second = b.portNumbers.empty() ? kLastPortNumber + 1 : b.portNumbers.front();
    return first != second ? first < second : a.device < b.device;
}

}  // namespace

std::vector<PortRecord> surveyPorts(const std::string& folder, const SurveyPlaces& places) {
    const std::vector<SystemPort> system = sysfsPorts(places);
    const Numbering numbering = windowsNumbering(folder);
    const HolderIndex holders = indexHolders(places.proc, ::getpid());
    std::vector<std::string> devices;
    for (const SystemPort& port : system) {
        devices.push_back(resolvedName(port.device));
    }
    // A COMn that falls back on /dev/ttyS(n-1) adds nothing: sysfs has told whether a UART is
    // there. A link is the operator's own word that a port is meant.
    for (const auto& [device, links] : numbering.links) {
        if (std::find(devices.begin(), devices.end(), device) == devices.end()) {
            devices.push_back(device);
        }
    }
    std::vector<PortRecord> records;
    for (const std::string& device : devices) {
        records.push_back(recordFor(device, descriptionOf(device, system), numbering, holders));
    }
    std::sort(records.begin(), records.end(), listedBefore);
    return records;
}

PortRecord examinePort(const std::string& folder, const std::string& device,
                       const SurveyPlaces& places) {
    const std::string resolved = resolvedName(device);
    return recordFor(resolved, descriptionOf(resolved, sysfsPorts(places)),
                     windowsNumbering(folder), indexHolders(places.proc, ::getpid()));
}

}  // namespace kl720
