/*
 * Decides which files each simulated instrument uses and refuses choices that would make two of
 * them one. The names are checked as given by checkNamedPerPort, turned into the paths of one port
 * by filesOfInstrument, and the finished paths of the instruments are compared in
 * checkNoFileShared. No state is kept between calls.
 */
#include "simulator/program/instrument_files.h"

#include <filesystem>
#include <map>
#include <stdexcept>

namespace kl720::sim {

namespace {

constexpr std::string_view kPortField = "{port}";

std::string portName(int port) {
    return "COM" + std::to_string(port);
}

std::string withPort(std::string name, int port) {
    // The search resumes at the inserted text, which holds no placeholder itself, so the loop ends
    // and repeats are replaced too: "{port}/t_{port}.log" with port 3 becomes "COM3/t_COM3.log".
    for (std::size_t at = name.find(kPortField); at != std::string::npos;
         at = name.find(kPortField, at)) {
        name.replace(at, kPortField.size(), portName(port));
    }
    return name;
}

void checkOneNamedPerPort(const std::string& option, const std::string& name, int instrumentCount) {
    if (!name.empty() && name.find(kPortField) == std::string::npos) {
        throw std::invalid_argument(option + " \"" + name + "\" would be one file for all " +
                                    std::to_string(instrumentCount) +
                                    " instruments: put {port} in its name, which becomes each "
                                    "instrument's COMn");
    }
}

}  // namespace

void checkNamedPerPort(const FileNames& given, int instrumentCount) {
    if (instrumentCount == 1) {
        return;
    }
    checkOneNamedPerPort("--flash", given.flash, instrumentCount);
    checkOneNamedPerPort("--data", given.data, instrumentCount);
    checkOneNamedPerPort("--trace", given.trace, instrumentCount);
}

FileNames filesOfInstrument(const FileNames& given, const std::string& folder, int port,
                            int instrumentCount) {
    if (instrumentCount == 1) {
        return {given.flash.empty() ? folder + "/KL720_flash.bin" : given.flash,
                given.data.empty() ? folder + "/KL720_data.bin" : given.data, given.trace};
    }
    // The folder goes before default names alone; a given name keeps its own location. A trace has
    // no default, so an empty one stays empty.
    return {given.flash.empty() ? folder + "/KL720_flash_" + portName(port) + ".bin"
                                : withPort(given.flash, port),
            given.data.empty() ? folder + "/KL720_data_" + portName(port) + ".bin"
                               : withPort(given.data, port),
            withPort(given.trace, port)};
}

void checkNoFileShared(const std::vector<InstrumentConfig>& instruments, int firstPort) {
    // Compared as written, once "a/./b" and "a/x/../b" are brought to one spelling; a link to a
    // file under another name is not caught.
    std::map<std::string, std::string> owners;
    const auto claim = [&owners](const std::string& path, const std::string& owner) {
        // Without this, two instruments with no trace name would collide on the empty key.
        if (path.empty()) {
            return;
        }
        const std::string key = std::filesystem::path(path).lexically_normal().string();
        // emplace keeps an earlier entry, so the message can name the first owner. A name like
        // "{port}/../x" is refused here at the second instrument, because "COM1/../x" and
        // "COM2/../x" both become "x".
        const auto [existing, added] = owners.emplace(key, owner);
        if (!added) {
            throw std::invalid_argument(path + " would be both " + existing->second + " and " +
                                        owner + ": each instrument needs files of its own");
        }
    };
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        const std::string which = "of " + portName(firstPort + static_cast<int>(i));
        claim(instruments[i].flashImagePath, "the flash image " + which);
        claim(instruments[i].dataPath, "the data file " + which);
        claim(instruments[i].tracePath, "the trace " + which);
    }
}

}  // namespace kl720::sim
