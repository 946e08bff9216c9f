#pragma once

#include <string>
#include <vector>

#include "simulator/instrument/instrument.h"

namespace kl720::sim {

// The most instruments one simulator plays: a bench, not a factory.
constexpr int kMostInstruments = 16;
// The highest port a link may take, DIR/COM99.
constexpr int kHighestPort = 99;

// What the simulator program was asked to do.
struct SimulatorOptions {
    std::string folder = ".";
    int portNumber = 1;  // the first instrument's link, DIR/COMn
    // One for each instrument, in port order: the first is linked as DIR/COM`portNumber`, the next
    // as the port after it, and so on. Paths already resolved; no two share a file.
    std::vector<InstrumentConfig> instruments;
    unsigned exitAfterSeconds = 0;  // 0: until SIGINT or SIGTERM
    bool writeSamples = false;
    bool showHelp = false;
};

// Throws std::invalid_argument with a sentence that names the offending option.
SimulatorOptions parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText();

}  // namespace kl720::sim
