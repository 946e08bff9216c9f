#pragma once

#include <string>
#include <vector>

#include "simulator/instrument.h"

namespace kl720::sim {

// What the simulator program was asked to do.
struct SimulatorOptions {
    std::string folder = ".";
    int portNumber = 1;
    InstrumentConfig config;        // paths already resolved
    unsigned exitAfterSeconds = 0;  // 0: until SIGINT or SIGTERM
    bool writeSamples = false;
    bool showHelp = false;
};

// Throws std::invalid_argument with a sentence that names the offending option.
SimulatorOptions parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText();

}  // namespace kl720::sim
