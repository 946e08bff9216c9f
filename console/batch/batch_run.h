#pragma once

#include <atomic>
#include <string>

#include "console/process/console_streams.h"
#include "console/request/console_request.h"

namespace kl720 {

// A run on the line to several instruments at once, one on each of the request's ports, each on
// its own thread with its own line, tick and progress. Every file is checked before any byte goes
// to any instrument; a file refused ends the whole batch there. Nobody is asked anything: --yes
// and --force answer for every instrument, and without them the answer is no for the instrument
// that asks. A failure ends only its own instrument's run. Ends with a table of the instruments'
// outcomes and a last line counting those that succeeded; returns the exit status (0 when all
// did, 130 when interrupted, 1 otherwise).
int runBatch(const ConsoleRequest& batch, const std::string& folder, const ConsoleStreams& streams,
             const std::atomic<bool>& interrupted);

}  // namespace kl720
