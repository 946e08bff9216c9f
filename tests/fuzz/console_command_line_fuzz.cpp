// The console program's command line. Input: the arguments after the program's name, separated
// by zero bytes (at most 64). Whatever comes, the outcome is a run, a text to print, or one line
// naming what is wrong; a run holds only what the runs accept, identities included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/request/command_line.h"
#include "flashloader/sector_map.h"
#include "journal/journal_name.h"
#include "line_setup/line_settings.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"

namespace {

using kl720::fuzz::argumentsIn;
using kl720::fuzz::require;

bool goesOnTheLine(kl720::ConsoleCommand command) {
    return command == kl720::ConsoleCommand::Flash || command == kl720::ConsoleCommand::Backup ||
           command == kl720::ConsoleCommand::Restore || command == kl720::ConsoleCommand::Verify;
}

// Each instrument on a port of its own name, with the file the run gives it; one identity for each
// port, or none; each one the journal keeps, none twice.
void checkInstruments(const kl720::ConsoleRequest& request) {
    const auto& instruments = request.instruments;
    require(!instruments.empty(), "a run has a port");
    const bool identified = !instruments.front().identity.empty();
    for (const kl720::InstrumentPort& instrument : instruments) {
        require(!instrument.port.empty(), "a port has a name");
        require(instrument.identity.empty() != identified, "one identity for each port, or none");
        require(!instrument.file.empty(), "an instrument has its file");
        require(!identified || !kl720::journalNameProblem(instrument.identity),
                "an identity the journal keeps");
        require(std::count_if(instruments.begin(), instruments.end(),
                              [&](const kl720::InstrumentPort& other) {
                                  return identified && other.identity == instrument.identity;
                              }) <= 1,
                "no identity twice");
    }
}

// Check, compare, ports and journal open no line; check and journal may go without a file.
void checkRun(const kl720::ConsoleRequest& request) {
    if (!goesOnTheLine(request.command)) {
        require(request.instruments.empty(), "no instrument without a line");
        return;
    }
    checkInstruments(request);
    require(!request.file.empty(), "a run has a file");
    require(!request.monitor.empty(), "a run has a monitor file");
    require(std::find(kl720::kSpeedItems.begin(), kl720::kSpeedItems.end(),
                      std::to_string(request.speed)) != kl720::kSpeedItems.end(),
            "a run's speed is one of the selector's");
    for (int sector : request.sectors) {
        require(sector >= 0 && sector < kl720::kSectorCount, "a sector lies within 0 to 18");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kl720::fuzz::OutcomeCounts counts("console_command_line",
                                             {"run", "printed", "usage error"});
    const kl720::SettingDefaults defaults{
        {"COM1", "", ""}, {"38400", "", ""}, {"client-sav", "", ""}};
    const kl720::CommandLineOutcome outcome =
        kl720::parseCommandLine(argumentsIn(data, size), defaults, "/nonexistent/kl720");
    switch (outcome.kind) {
        case kl720::CommandLineOutcome::Kind::Run:
            counts.count(0);
            checkRun(outcome.request);
            break;
        case kl720::CommandLineOutcome::Kind::Print:
            counts.count(1);
            require(!outcome.text.empty(), "help and version print something");
            break;
        case kl720::CommandLineOutcome::Kind::UsageError:
            counts.count(2);
            require(!outcome.text.empty(), "a usage error names what is wrong");
            break;
    }
    return 0;
}
