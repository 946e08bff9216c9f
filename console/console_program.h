#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "console/process/console_streams.h"

namespace kl720 {

// The whole program after start-up: reads the arguments (after the program's name) with the
// working folder's settings as defaults, then runs the command. A run on the line (flash, backup,
// restore or verify, on one port or as a batch) has its request checked as a whole, then its files
// and its port, before any byte is sent, and ends with one last line giving the outcome and the
// duration. Returns the exit status.
int runConsoleProgram(const std::vector<std::string>& arguments, const ConsoleStreams& streams,
                      const std::atomic<bool>& interrupted);

}  // namespace kl720
