#pragma once

#include <atomic>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kl720 {

// The exit statuses scripts rely on.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the run failed, a file or port was refused, or "no"
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as shells report it

// Where the program talks to the person or the script that runs it.
struct ConsoleStreams {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool outputIsTerminal = false;
    bool inputIsTerminal = false;
};

// The whole program after start-up: reads the arguments (after the program's name) with the
// working folder's settings as defaults, checks the files and the port before any byte is sent,
// runs the flash, backup or restore run on the console, and ends with one last line giving the
// outcome and the duration. Returns the exit status.
int runConsoleProgram(const std::vector<std::string>& arguments, const ConsoleStreams& streams,
                      const std::atomic<bool>& interrupted);

}  // namespace kl720
