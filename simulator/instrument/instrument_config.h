#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/faults/faults.h"

namespace kl720::sim {

// How one instrument is made: what it answers and how fast, its files, the adapter in front of
// it, what it holds against the PC and the faults it is ordered to make.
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

}  // namespace kl720::sim
