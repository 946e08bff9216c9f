#include "simulator/program/bench.h"

#include "simulator/pty/pseudo_terminal.h"

namespace kl720::sim {

Bench::Bench(const std::string& folder, int firstPort, const std::vector<InstrumentConfig>& configs)
    : firstPort_(firstPort) {
    for (std::size_t index = 0; index < configs.size(); ++index) {
        checkReplaceableByLink(portLinkPath(folder, portOf(index)));
    }
    // An instrument that fails to come up takes the links made so far with the ones before it.
    for (std::size_t index = 0; index < configs.size(); ++index) {
        instruments_.push_back(std::make_unique<Instrument>(configs[index]));
        instruments_.back()->linkAsPort(folder, portOf(index));
    }
}

void Bench::start() {
    for (const auto& instrument : instruments_) {
        instrument->start();
    }
}

void Bench::stop() {
    for (const auto& instrument : instruments_) {
        instrument->stop();
    }
}

void Bench::powerCycle() {
    for (const auto& instrument : instruments_) {
        instrument->powerCycle();
    }
}

}  // namespace kl720::sim
