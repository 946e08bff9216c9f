/*
 * Pairs each port of a run with its short name, identity and file. The short name comes from the
 * port and, in a batch of images, also fills the placeholder in the file name.
 */
#include "console/request/instrument_ports.h"

#include "console/request/port_choice.h"

namespace kl720 {

std::string portShortName(const std::string& port) {
    if (const std::optional<int> number = comPortNumber(port)) {
        return "COM" + std::to_string(*number);
    }
    // Without a separator the whole name is kept; "/dev/ttyUSB0" gives "ttyUSB0".
    const std::size_t slash = port.find_last_of("/\\");
    return slash == std::string::npos ? port : port.substr(slash + 1);
}

std::string withPortName(const std::string& file, const std::string& shortName) {
    std::string named;
    std::size_t from = 0;
    for (std::size_t at = file.find(kPortPlaceholder); at != std::string::npos;
         at = file.find(kPortPlaceholder, from)) {
        named.append(file, from, at - from).append(shortName);
        // The search resumes in `file` past the placeholder, so inserted text is never searched
        // again: "a{port}b" with "COM3" gives "aCOM3b".
        from = at + kPortPlaceholder.size();
    }
    return named.append(file, from);
}

std::vector<InstrumentPort> instrumentPorts(ConsoleCommand command, const std::string& file,
                                            const std::vector<std::string>& ports,
                                            const std::vector<std::string>& identities) {
    // A flash sends the same application to each port, so its file name stays as typed even in a
    // batch.
    const bool imagePerPort = ports.size() > 1 && command != ConsoleCommand::Flash;
    std::vector<InstrumentPort> instruments;
    for (std::size_t n = 0; n < ports.size(); ++n) {
        InstrumentPort& instrument = instruments.emplace_back();
        instrument.port = ports[n];
        instrument.name = portShortName(ports[n]);
        instrument.identity = n < identities.size() ? identities[n] : std::string();
        instrument.file = imagePerPort ? withPortName(file, instrument.name) : file;
    }
    return instruments;
}

}  // namespace kl720
