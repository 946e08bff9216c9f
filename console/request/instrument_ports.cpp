#include "console/request/instrument_ports.h"

#include <algorithm>
#include <cctype>

#include "console/request/port_choice.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "system/file_places.h"
#include "system/printable_text.h"

namespace kl720 {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The device a port's name opens, as the run opens it.
std::string deviceNamed(const SerialPort& port, const std::string& name) {
    const std::optional<int> number = comPortNumber(name);
    return number ? port.deviceForPort(*number) : name;
}

std::string portPair(const std::string& first, const std::string& second) {
    return "--port " + printableText(first) + " et --port " + printableText(second);
}

// Two ports that lead one instrument's bytes into another's, or one image over another.
std::optional<std::string> clashingPorts(const std::vector<std::string>& ports,
                                         const std::string& folder) {
    SystemTick clock;
    const std::unique_ptr<SerialPort> mapping = makeSystemSerialPort(clock, folder);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const std::string pair = portPair(ports[j], ports[i]);
            const std::string first = deviceNamed(*mapping, ports[j]);
            const std::string second = deviceNamed(*mapping, ports[i]);
            if (first == second || sameFile(first, second)) {
                return pair + ": un seul et même port";
            }
            if (sameIgnoringCase(portShortName(ports[j]), portShortName(ports[i]))) {
                return pair + ": même nom " + portShortName(ports[i]) +
                       " pour les lignes et les images";
            }
        }
    }
    return std::nullopt;
}

// A port whose name ends in no file name ("/dev/", ".."): it would have no name of its own on the
// lines, and "{port}" would lead its image into another folder. A name with a line end in it
// would start lines that seem another instrument's.
std::optional<std::string> unnamedPort(const std::vector<std::string>& ports) {
    for (const std::string& port : ports) {
        const std::string name = portShortName(port);
        if (name.empty() || name == "." || name == "..") {
            return "--port " + printableText(port) + ": aucun nom pour ses lignes et son image";
        }
        if (holdsControlCharacter(name)) {
            return "--port " + printableText(port) +
                   ": son nom contient un caractère de commande (fin de ligne, tabulation...), "
                   "qui brouillerait ses lignes";
        }
    }
    return std::nullopt;
}

// Two instruments whose images are one file: one backup would replace the other's, one restore
// would send one instrument's data to both.
std::optional<std::string> sharedImage(const std::vector<ConsoleRequest>& instruments) {
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(instruments[j].file, instruments[i].file)) {
                return portPair(instruments[j].port, instruments[i].port) +
                       ": une seule et même image " + instruments[j].file + " et " +
                       instruments[i].file;
            }
        }
    }
    return std::nullopt;
}

bool takesImage(ConsoleCommand command) {
    return command != ConsoleCommand::Flash;
}

}  // namespace

std::string portShortName(const std::string& port) {
    if (const std::optional<int> number = comPortNumber(port)) {
        return "COM" + std::to_string(*number);
    }
    const std::size_t slash = port.find_last_of("/\\");
    return slash == std::string::npos ? port : port.substr(slash + 1);
}

std::string withPortName(const std::string& file, const std::string& shortName) {
    std::string named;
    std::size_t from = 0;
    for (std::size_t at = file.find(kPortPlaceholder); at != std::string::npos;
         at = file.find(kPortPlaceholder, from)) {
        named.append(file, from, at - from).append(shortName);
        from = at + kPortPlaceholder.size();
    }
    return named.append(file, from);
}

std::optional<std::string> batchProblem(const ConsoleRequest& request, const std::string& folder) {
    const std::vector<std::string>& ports = request.ports;
    if (ports.size() <= 1) {
        return std::nullopt;
    }
    if (ports.size() > kMostBatchPorts) {
        return "--port: " + std::to_string(ports.size()) + " ports, " +
               std::to_string(kMostBatchPorts) + " au plus";
    }
    if (auto unnamed = unnamedPort(ports)) {
        return unnamed;
    }
    if (auto clash = clashingPorts(ports, folder)) {
        return clash;
    }
    if (!takesImage(request.command)) {
        return std::nullopt;
    }
    if (request.file.find(kPortPlaceholder) == std::string::npos) {
        return request.file + ": avec plusieurs ports, le nom de l'image doit contenir {port}";
    }
    const std::vector<ConsoleRequest> instruments = instrumentRequests(request);
    for (const ConsoleRequest& instrument : instruments) {
        if (sameFile(request.journal, instrument.file)) {
            return "--journal " + request.journal + ": c'est aussi l'image " + instrument.file;
        }
    }
    return sharedImage(instruments);
}

std::vector<ConsoleRequest> instrumentRequests(const ConsoleRequest& batch) {
    std::vector<ConsoleRequest> requests;
    for (std::size_t n = 0; n < batch.ports.size(); ++n) {
        const std::string& port = batch.ports[n];
        ConsoleRequest request = batch;
        request.port = port;
        request.ports = {port};
        request.instrument = n < batch.instruments.size() ? batch.instruments[n] : std::string();
        request.instruments = {};
        if (!request.instrument.empty()) {
            request.instruments = {request.instrument};
        }
        if (takesImage(batch.command)) {
            request.file = withPortName(batch.file, portShortName(port));
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

}  // namespace kl720
