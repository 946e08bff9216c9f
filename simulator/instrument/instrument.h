#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/faults/faults.h"
#include "simulator/instrument/instrument_config.h"
#include "simulator/instrument/instrument_phase.h"

namespace kl720::sim {

class InstrumentEngine;

// A virtual KL720 in bootstrap mode on a pseudo-terminal: the ROM loader, the two loader stages
// the PC sends, the stage-2 loader taking the monitor, and the flash or backup monitor that the
// stage-2 variant selects. Runs on its own thread once started.
class Instrument {
  public:
    explicit Instrument(InstrumentConfig config);
    ~Instrument();  // stops
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    const std::string& devicePath() const;
    // Links `folder`/COMn to the instrument's device until the instrument goes (see
    // PseudoTerminal::linkAsPort).
    void linkAsPort(const std::string& folder, int portNumber);
    void start();
    void stop();
    // Back to the ROM loader waiting for the zero byte, as after the operator cycled the power;
    // returns once the instrument is there.
    void powerCycle();
    // Replaces the faults to inject from the next answer on.
    void setFaults(std::vector<Fault> faults);
    std::vector<std::string> violations() const;
    // Every byte received from the PC since the current monitor started (empty before).
    std::vector<std::uint8_t> receivedByMonitor() const;
    // Bytes stored by the stage-2 loader since the last power-up, address -> byte.
    std::map<std::uint32_t, std::uint8_t> loadedByLoader() const;

    // Where the instrument is (InstrumentPhase).
    using Phase = InstrumentPhase;
    Phase phase() const;
    // Blocks until `phase()` equals p or the timeout passes; returns whether it did (for tests).
    bool waitForPhase(Phase p, unsigned timeoutMs) const;

  private:
    std::unique_ptr<InstrumentEngine> engine_;
};

std::string_view phaseName(Instrument::Phase phase);

}  // namespace kl720::sim
