#pragma once

#include <optional>
#include <string>
#include <vector>

#include "benchmarks/run_cost.h"
#include "simulator/instrument/instrument.h"

namespace kl720::bench {

// A program that takes kl720's command line, as the figures name it; no path when it is not
// there, with what would make it so.
struct ConsoleProgram {
    std::string name;
    std::optional<std::string> path;
    std::string whenMissing;
};

// kl720 itself: $KL720_CONSOLE, or else console/kl720 of the build folder that holds this
// benchmark. Then, when $KL720_WINE_CONSOLE is set, the program it names, which starts the
// Windows build under Wine with the same command line (scripts/bench-windows-console.sh).
std::vector<ConsoleProgram> consolePrograms();

// One "kl720 flash --quiet --type fabrication" run of `application` as an operator types it in
// `folder` (which holds the flash monitor), against a fresh instrument whose device is named as
// the port. Its cost is the program's own, from its start until it ended; nothing when it failed,
// ran past `limitSeconds` or the instrument saw a protocol violation (what it printed then goes
// to the standard error).
std::optional<RunCost> consoleFlashRun(const std::string& program, const std::string& folder,
                                       const sim::InstrumentConfig& config,
                                       const std::string& application, unsigned bitsPerSecond,
                                       double limitSeconds);

}  // namespace kl720::bench
