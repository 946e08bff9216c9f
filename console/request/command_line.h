#pragma once

#include <string>
#include <vector>

#include "console/request/console_request.h"
#include "console/request/setting_defaults.h"

namespace kl720 {

inline constexpr std::string_view kConsoleVersion = "kl720 2.0";

// What the command line comes to.
struct CommandLineOutcome {
    enum class Kind {
        Run,         // `request` holds the run to make
        Print,       // help or version: `text` goes to standard output, exit status 0
        UsageError,  // `text` is one line naming the bad value, exit status 2
    };
    Kind kind = Kind::UsageError;
    ConsoleRequest request;
    std::string text;
};

// Reads the arguments after the program's name. Options left out take the settings' defaults;
// the monitor's default is the one in `folder`. Every value is checked as it was given, alone and
// with the others, and nothing is opened or looked up: where a run's names lead is checked once
// the line is read (runRequestProblem). A run on the line has its instruments made here, once.
CommandLineOutcome parseCommandLine(const std::vector<std::string>& arguments,
                                    const SettingDefaults& defaults, const std::string& folder);

}  // namespace kl720
