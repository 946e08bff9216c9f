/*
 * Leads the program from its arguments to an exit status. The working folder's settings are read
 * first and handed to the parser as defaults; the parsed outcome is then a text to print, a usage
 * error, or a request to run. Requests that need no line go straight to their own command, and the
 * others are checked as a whole before they become a single run or a batch. Failures thrown along
 * the way end up as one line on the error stream and a failure status.
 */
#include "console/console_program.h"

#include "console/batch/batch_run.h"
#include "console/checks/run_request_check.h"
#include "console/offline/journal_command.h"
#include "console/offline/offline_commands.h"
#include "console/ports/ports_command.h"
#include "console/process/exit_status.h"
#include "console/request/command_line.h"
#include "console/request/setting_defaults.h"
#include "console/run/console_run.h"
#include "console/terminal/stream_screen.h"
#include "system/paths.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

int usageError(const std::string& line, const ConsoleStreams& streams) {
    streams.err << line << '\n' << std::flush;
    return kExitUsage;
}

// Gives back the status alone; the rest of the run's ending is of use to a batch, which puts it in
// its table.
int runOnePort(const ConsoleRequest& request, const InstrumentPort& instrument,
               const std::string& folder, const ConsoleStreams& streams,
               const std::atomic<bool>& interrupted) {
    StreamScreen screen(streams.out, streams.err, streams.outputIsTerminal, request.quiet);
    ConsoleRun run(request, instrument, folder, screen,
                   questionAnswers(request, streams.inputIsTerminal), streams.in, interrupted);
    return run.run().status;
}

// A flash, a backup, a restore or a verify: its request checked as a whole, as a usage error, then
// the run on its one port or the batch.
int runOnTheLine(const ConsoleRequest& request, const std::string& folder,
                 const ConsoleStreams& streams, const std::atomic<bool>& interrupted) {
    // The problem comes without the command's name, so the prefix is added here. Returning at this
    // point keeps a refused request from reaching either kind of run.
    if (const auto problem = runRequestProblem(request, folder)) {
        return usageError(
            std::string("kl720 ").append(commandName(request.command)).append(": ") + *problem,
            streams);
    }
    // The request must hold at least one instrument: runRequestProblem lets an empty list through,
    // and front() needs an element.
    return request.instruments.size() > 1
               ? runBatch(request, folder, streams, interrupted)
               : runOnePort(request, request.instruments.front(), folder, streams, interrupted);
}

int runCommand(const ConsoleRequest& request, const std::string& folder,
               const ConsoleStreams& streams, const std::atomic<bool>& interrupted) {
    switch (request.command) {
        case ConsoleCommand::Check:
            return runCheckCommand(request, folder, streams);
        case ConsoleCommand::Compare:
            return runCompareCommand(request, streams);
        case ConsoleCommand::Ports:
            return runPortsCommand(request, folder, streams);
        case ConsoleCommand::Journal:
            return runJournalCommand(request, folder, streams);
        // Flash, backup, restore and verify arrive here. A command added to the enumeration
        // without a case of its own would also be treated as a run on the line.
        default:
            return runOnTheLine(request, folder, streams, interrupted);
    }
}

}  // namespace

int runConsoleProgram(const std::vector<std::string>& arguments, const ConsoleStreams& streams,
                      const std::atomic<bool>& interrupted) {
    // The block starts before the folder is looked up, so that a failure in finding it or in
    // reading the settings is reported like a failure of the command. The settings are read
    // whatever the arguments are, even when the outcome is just a text to print.
    try {
        const std::string folder = currentFolder();
        const CommandLineOutcome outcome =
            parseCommandLine(arguments, readSettingDefaults(folder), folder);
        switch (outcome.kind) {
            case CommandLineOutcome::Kind::Print:
                streams.out << outcome.text << std::flush;
                return kExitSuccess;
            case CommandLineOutcome::Kind::UsageError:
                return usageError(outcome.text, streams);
            // `outcome.request` is used in this branch alone; the two other kinds carry their
            // message in `outcome.text`.
            default:
                return runCommand(outcome.request, folder, streams, interrupted);
        }
    } catch (const StandardError& failure) {
        // StandardError has its own handler, ahead of the general one, because its message is
        // taken from text() and not from what(). Both handlers fall through to the failure status
        // below.
        streams.err << "kl720: " << failure.text() << '\n' << std::flush;
    } catch (const std::exception& failure) {
        streams.err << "kl720: " << failure.what() << '\n' << std::flush;
    }
    return kExitFailure;
}

}  // namespace kl720
