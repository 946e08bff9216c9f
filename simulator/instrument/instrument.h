#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulator/faults/faults.h"

namespace kl720::sim {

struct InstrumentConfig {
    std::uint8_t identificationByte = 0xD5;
    std::array<bool, 19> protectedSectors{};
    unsigned eraseMs = 5;  // per erased sector
    unsigned eraseMsSector11 = 20;
    // 1 MiB; created all FFh when missing; empty: in memory only. Each erase and write reaches
    // the file just after its answer; the file is complete once the write ends and at stop().
    std::string flashImagePath;
    // 8192 data bytes; created from the sample data when missing; a restored group reaches the
    // file just after its answer.
    std::string dataPath;
    std::string tracePath;  // empty: no trace
    bool paceAtLineRate = true;
    // A USB serial adapter between the instrument and the PC that hands the instrument's bytes
    // to the PC only at every multiple of this many milliseconds since the start (16 on common
    // adapters, 1 at low latency). 0: no adapter, bytes reach the PC as they leave.
    unsigned adapterLatencyMs = 0;
    // A byte that follows an answer sooner than the pause the PC makes there (1 ms before each
    // loader stage and loader frame, 200 ms more before a page frame, 500 ms before sector 11's
    // erase command, 300 ms before a page frame of the flash write, ...) is a violation.
    bool guardPauses = true;
    // A zero byte while a monitor sits idle (waiting for the unprotect command, flash write
    // finished, backup monitor waiting for a command or for its start byte) or after the session
    // has ended counts as a new power-up in bootstrap mode.
    bool autoPowerCycle = false;
    std::vector<Fault> faults;
};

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

    // RomLoader: waiting for the zero byte or taking the 32 stage-1 bytes; Stage1: taking the 172
    // stage-2 bytes; Stage2: taking record frames; Finished: the flash write has ended, or the
    // session ended on a refused stage image (only a power cycle helps).
    enum class Phase { RomLoader, Stage1, Stage2, FlashMonitor, BackupMonitor, Finished };
    Phase phase() const;
    // Blocks until `phase()` equals p or the timeout passes; returns whether it did (for tests).
    bool waitForPhase(Phase p, unsigned timeoutMs) const;

  private:
    std::unique_ptr<InstrumentEngine> engine_;
};

std::string_view phaseName(Instrument::Phase phase);

}  // namespace kl720::sim
