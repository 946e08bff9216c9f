#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/link_failure.h"
#include "link/serial_port.h"
#include "system/file_snapshot.h"

namespace kl720 {

// What the monitor loading tells its caller as it goes.
struct MonitorLoading {
    // The phase's status text as it begins, and the text once the monitor runs.
    std::function<void(std::string_view status)> phaseBegins;
    std::function<void(std::string_view status)> phaseEnds;
    // The file's size in characters, then one call per character read.
    std::function<void(std::uint32_t total)> setProgressTotal;
    std::function<void()> advanceProgress;
};

// Phase 3 of the loading: streams the stage-3 monitor file to the stage-2 loader, one frame at a
// time, each answered by its checksum, from the bytes the file's snapshot holds (those the check
// passed, when it ran first). Returns the failure that stopped it. A file that cannot be read
// throws StandardError before anything is sent.
LinkOutcome streamMonitorFile(FileSnapshot& monitor, SerialPort& port,
                              const MonitorLoading& loading);

}  // namespace kl720
