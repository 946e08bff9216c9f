#include "console/checks/batch_check.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "console/request/instrument_ports.h"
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

std::string portPair(const InstrumentPort& first, const InstrumentPort& second) {
    return "--port " + printableText(first.port) + " et --port " + printableText(second.port);
}

// Two ports that lead one instrument's bytes into another's, or one image over another. The
// system's port is made only to map COMn to its device; it opens nothing.
std::optional<std::string> clashingPorts(const std::vector<InstrumentPort>& instruments,
                                         const std::string& folder) {
    SystemTick clock;
    const std::unique_ptr<SerialPort> mapping = makeSystemSerialPort(clock, folder);
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const std::string pair = portPair(instruments[j], instruments[i]);
            const std::string first = deviceNamed(*mapping, instruments[j].port);
            const std::string second = deviceNamed(*mapping, instruments[i].port);
            if (first == second || sameFile(first, second)) {
                return pair + ": un seul et même port";
            }
            if (sameIgnoringCase(instruments[j].name, instruments[i].name)) {
                return pair + ": même nom " + instruments[i].name +
                       " pour les lignes et les images";
            }
        }
    }
    return std::nullopt;
}

// A port whose name ends in no file name ("/dev/", ".."): it would have no name of its own on the
// lines, and "{port}" would lead its image into another folder. A name with a line end in it
// would start lines that seem another instrument's.
std::optional<std::string> unnamedPort(const std::vector<InstrumentPort>& instruments) {
    for (const InstrumentPort& instrument : instruments) {
        const std::string& name = instrument.name;
        if (name.empty() || name == "." || name == "..") {
            return "--port " + printableText(instrument.port) +
                   ": aucun nom pour ses lignes et son image";
        }
        if (holdsControlCharacter(name)) {
            return "--port " + printableText(instrument.port) +
                   ": son nom contient un caractère de commande (fin de ligne, tabulation...), "
                   "qui brouillerait ses lignes";
        }
    }
    return std::nullopt;
}

// Two instruments whose images are one file: one backup would replace the other's, one restore
// would send one instrument's data to both.
std::optional<std::string> sharedImage(const std::vector<InstrumentPort>& instruments) {
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(instruments[j].file, instruments[i].file)) {
                return portPair(instruments[j], instruments[i]) + ": une seule et même image " +
                       instruments[j].file + " et " + instruments[i].file;
            }
        }
    }
    return std::nullopt;
}

// A batch's images: each one the instrument's own, none the journal.
std::optional<std::string> imagesProblem(const ConsoleRequest& request) {
    if (request.file.find(kPortPlaceholder) == std::string::npos) {
        return request.file + ": avec plusieurs ports, le nom de l'image doit contenir {port}";
    }
    for (const InstrumentPort& instrument : request.instruments) {
        if (sameFile(request.journal, instrument.file)) {
            return "--journal " + request.journal + ": c'est aussi l'image " + instrument.file;
        }
    }
    return sharedImage(request.instruments);
}

}  // namespace

std::optional<std::string> batchProblem(const ConsoleRequest& request, const std::string& folder) {
    const std::vector<InstrumentPort>& instruments = request.instruments;
    if (instruments.size() <= 1) {
        return std::nullopt;
    }
    if (instruments.size() > kMostBatchPorts) {
        return "--port: " + std::to_string(instruments.size()) + " ports, " +
               std::to_string(kMostBatchPorts) + " au plus";
    }
    if (auto unnamed = unnamedPort(instruments)) {
        return unnamed;
    }
    if (auto clash = clashingPorts(instruments, folder)) {
        return clash;
    }
    if (request.command == ConsoleCommand::Flash) {
        return std::nullopt;  // one application for all
    }
    return imagesProblem(request);
}

}  // namespace kl720
