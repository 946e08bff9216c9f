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

// One instrument of a run on the line, on the port the operator named for it.
struct InstrumentPort {
    std::string port;      // "COMn" by the windows' numbering, or a device path, as typed
    std::string name;      // what its lines and its image go by in a batch: "COM3", "ttyUSB0"
    std::string identity;  // the instrument's identity for its journal line, or empty
    std::string file;      // its application or its image: a batch's "{port}" becomes `name`
};

// Everything one invocation asks for, with the defaults already filled in.
struct ConsoleRequest {
    ConsoleCommand command = ConsoleCommand::Flash;
    std::string file;  // the application, the backup image (a batch's holds "{port}"), or the
                       // journal to read; empty for a check of the folder or the folder's journal
    std::string secondFile;  // compare: the second image
    // A run on the line: its instruments, one on each port, in the order of the ports given;
    // several make a batch.
    std::vector<InstrumentPort> instruments;
    std::string examinedPort;  // ports: the one port to examine, empty for all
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
