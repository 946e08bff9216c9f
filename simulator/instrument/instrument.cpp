/*
 * Passes calls through to the InstrumentEngine that each Instrument owns, so that users of
 * instrument.h need not see the engine's headers. Nothing is decided here; the engine does the
 * locking and the thread work.
 */
#include "simulator/instrument/instrument.h"

#include "simulator/instrument/instrument_engine.h"

namespace kl720::sim {

// Builds the engine but starts no thread; that waits for start().
Instrument::Instrument(InstrumentConfig config)
    : engine_(std::make_unique<InstrumentEngine>(std::move(config))) {}

// Defined here because unique_ptr needs the complete InstrumentEngine to delete it, which the
// header only declares; the engine's destructor then stops the thread.
Instrument::~Instrument() = default;

const std::string& Instrument::devicePath() const {
    return engine_->terminal().devicePath();
}

void Instrument::linkAsPort(const std::string& folder, int portNumber) {
    engine_->terminal().linkAsPort(folder, portNumber);
}

void Instrument::start() {
    engine_->start();
}

void Instrument::stop() {
    engine_->stop();
}

void Instrument::powerCycle() {
    engine_->powerCycle();
}

void Instrument::setFaults(std::vector<Fault> faults) {
    engine_->setFaults(std::move(faults));
}

std::vector<std::string> Instrument::violations() const {
    return engine_->violations();
}

std::vector<std::uint8_t> Instrument::receivedByMonitor() const {
    return engine_->receivedByMonitor();
}

std::map<std::uint32_t, std::uint8_t> Instrument::loadedByLoader() const {
    return engine_->loadedByLoader();
}

Instrument::Phase Instrument::phase() const {
    return engine_->phase();
}

bool Instrument::waitForPhase(Phase p, unsigned timeoutMs) const {
    return engine_->waitForPhase(p, timeoutMs);
}

std::string_view phaseName(Instrument::Phase phase) {
    switch (phase) {
        case Instrument::Phase::RomLoader:
            return "ROM loader";
        case Instrument::Phase::Stage1:
            return "stage-1 loader";
        case Instrument::Phase::Stage2:
            return "stage-2 loader";
        case Instrument::Phase::FlashMonitor:
            return "flash monitor";
        case Instrument::Phase::BackupMonitor:
            return "backup monitor";
        case Instrument::Phase::Finished:
            return "finished";
    }
    // Reached only with a value outside the enumeration; without a default label a compiler can
    // warn when a new phase lacks a case.
    return "?";
}

}  // namespace kl720::sim
