#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "console/process/console_streams.h"

namespace kl720 {

// The whole program after start-up: reads the arguments (after the program's name) with the
// working folder's settings as defaults, checks the files and the port before any byte is sent,
// runs the flash, backup or restore run on the console, and ends with one last line giving the
// outcome and the duration. Returns the exit status.
int runConsoleProgram(const std::vector<std::string>& arguments, const ConsoleStreams& streams,
                      const std::atomic<bool>& interrupted);

}  // namespace kl720
