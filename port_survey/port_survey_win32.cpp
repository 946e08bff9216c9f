#include <windows.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "link/serial_port.h"
#include "port_survey/port_advice.h"
#include "port_survey/port_probe.h"
#include "port_survey/port_survey.h"

// The survey on Windows: the system's device map (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) names every
// COM port a driver has made, with the driver's own device name; the DOS device names COM1 to
// COM255 are asked too, which finds a port that a driver made without writing it in the map. A
// port's COMn is its Windows name, which the windows and kl720 take as it is.

namespace kl720 {

namespace {

// Bounds on what the registry is trusted with.
constexpr DWORD kMostMapEntries = 1024;
constexpr DWORD kMostNameBytes = 256;

// "COM7" → 7; 0 for any other name.
int portNumberOf(const std::string& name) {
    if (name.size() < 4 || name.size() > 6 || _strnicmp(name.c_str(), "COM", 3) != 0) {
        return 0;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(name.data() + 3, name.data() + name.size(), number);
    return error == std::errc() && end == name.data() + name.size() && number >= kFirstPortNumber &&
                   number <= kLastPortNumber
               ? number
               : 0;
}

// COM name → the driver's device name, from the device map.
std::map<int, std::string> mappedPorts() {
    std::map<int, std::string> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0; index < kMostMapEntries; ++index) {
        char device[kMostNameBytes] = {};
        BYTE name[kMostNameBytes] = {};
        DWORD deviceSize = sizeof device;
        DWORD nameSize = sizeof name - 1;  // room for the end the registry may leave out
        DWORD type = 0;
        const LONG status =
            ::RegEnumValueA(key, index, device, &deviceSize, nullptr, &type, name, &nameSize);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        const int number = status == ERROR_SUCCESS && type == REG_SZ
                               ? portNumberOf(reinterpret_cast<const char*>(name))
                               : 0;
        if (number != 0) {
            ports[number] = device;
        }
    }
    ::RegCloseKey(key);
    return ports;
}

// COMn names the system knows as DOS devices, with what each leads to.
std::map<int, std::string> dosDevicePorts() {
    std::map<int, std::string> ports;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        char target[1024] = {};
        const std::string name = "COM" + std::to_string(n);
        if (::QueryDosDeviceA(name.c_str(), target, sizeof target) != 0) {
            ports[n] = target;
        }
    }
    return ports;
}

Advice adviceFor(const std::string& device, const ProbeResult& probe) {
    switch (probe.state) {
        case PortState::Opens:
            return {};
        case PortState::Held:
            return heldAdvice(device, {}, false);
        case PortState::Absent:
            return {"aucun port " + device + " sur cette machine",
                    "brancher l'adaptateur; le Gestionnaire de périphériques, Ports (COM et LPT), "
                    "donne son numéro"};
        default:
            return refusedAdvice("erreur Windows " + std::to_string(probe.error));
    }
}

PortRecord recordFor(int number, const std::string& description) {
    PortRecord record;
    record.device = "COM" + std::to_string(number);
    record.description = description;
    record.portNumbers = {number};
    // From COM10 on, the name is reached only through the device namespace.
    const ProbeResult probe = probePort("\\\\.\\" + record.device);
    record.state = probe.state;
    const Advice advice = adviceFor(record.device, probe);
    record.cause = advice.cause;
    record.remedy = advice.remedy;
    // A number for a port that is not there would lead nowhere either.
    if (probe.state != PortState::Absent) {
        record.numbering = renumberRemedy(number);
    }
    return record;
}

}  // namespace

std::vector<PortRecord> surveyPorts(const std::string&, const SurveyPlaces&) {
    std::map<int, std::string> ports = mappedPorts();
    for (const auto& [number, target] : dosDevicePorts()) {
        ports.emplace(number, target);
    }
    std::vector<PortRecord> records;
    for (const auto& [number, description] : ports) {
        records.push_back(recordFor(number, description));
    }
    return records;
}

PortRecord examinePort(const std::string&, const std::string& device, const SurveyPlaces&) {
    const std::string name = device.starts_with("\\\\.\\") ? device.substr(4) : device;
    const int number = portNumberOf(name);
    if (number == 0) {
        PortRecord record;
        record.device = name;
        const ProbeResult probe = probePort(device);
        record.state = probe.state;
        const Advice advice = adviceFor(name, probe);
        record.cause = advice.cause;
        record.remedy = advice.remedy;
        return record;
    }
    const std::map<int, std::string> mapped = mappedPorts();
    const auto found = mapped.find(number);
    return recordFor(number, found != mapped.end() ? found->second : std::string());
}

}  // namespace kl720
