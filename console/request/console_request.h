#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/program_profile.h"

namespace kl720 {

// The runs on the line (flash, backup, restore, verify), the three commands that open no port
// (check, compare, journal), and the machine's ports listed (ports), which opens each only to test
// it.
enum class ConsoleCommand { Flash, Backup, Restore, Verify, Check, Compare, Ports, Journal };

// Everything one invocation asks for, with the defaults already filled in.
struct ConsoleRequest {
    ConsoleCommand command = ConsoleCommand::Flash;
    std::string file;  // the application, the backup image, or the journal to read; empty for a
                       // check of the folder or the folder's journal
    std::string secondFile;  // compare: the second image
    std::string port;        // "COMn" by the windows' numbering, or a device path; ports: the
                             // one port to examine, empty for all
    // A run on the line: every port it goes to, the first being `port`; several make a batch,
    // one instrument on each.
    std::vector<std::string> ports;
    // The identity of the instrument on `port`, for its journal line, or empty; a batch's
    // `instruments` hold one for each of its ports, in their order, or none.
    std::string instrument;
    std::vector<std::string> instruments;
    int speed = 0;
    std::string monitor;
    std::string journal;  // the run journal the run's line goes to
    bool trace = false;
    bool quiet = false;
    // Flash only.
    std::uint8_t downloadType = 0;
    bool eraseDescriptors = false;
    bool eraseApplication = false;
    std::vector<int> sectors;
    bool yes = false;
    // Backup only.
    bool force = false;
    // Check only: data that the selection leaves out fails the check.
    bool strict = false;
};

constexpr std::string_view commandName(ConsoleCommand command) {
    switch (command) {
        case ConsoleCommand::Flash:
            return "flash";
        case ConsoleCommand::Backup:
            return "backup";
        case ConsoleCommand::Restore:
            return "restore";
        case ConsoleCommand::Verify:
            return "verify";
        case ConsoleCommand::Check:
            return "check";
        case ConsoleCommand::Compare:
            return "compare";
        case ConsoleCommand::Journal:
            return "journal";
        default:
            return "ports";
    }
}

// The caption of the standard error report: the title of the window that runs the same command.
constexpr const ProgramProfile& programProfile(ConsoleCommand command) {
    const bool flashSide = command == ConsoleCommand::Flash || command == ConsoleCommand::Check;
    return flashSide ? kFlashTerminalProfile : kBackupToolProfile;
}

constexpr std::string_view applicationTitle(ConsoleCommand command) {
    return programProfile(command).title;
}

}  // namespace kl720
