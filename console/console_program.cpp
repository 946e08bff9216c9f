#include "console/console_program.h"

#include "console/batch/batch_run.h"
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

int runOnePort(const ConsoleRequest& request, const std::string& folder,
               const ConsoleStreams& streams, const std::atomic<bool>& interrupted) {
    StreamScreen screen(streams.out, streams.err, streams.outputIsTerminal, request.quiet);
    ConsoleRun run(request, folder, screen, questionAnswers(request, streams.inputIsTerminal),
                   streams.in, interrupted);
    return run.run().status;
}

}  // namespace

int runConsoleProgram(const std::vector<std::string>& arguments, const ConsoleStreams& streams,
                      const std::atomic<bool>& interrupted) {
    try {
        const std::string folder = currentFolder();
        const CommandLineOutcome outcome =
            parseCommandLine(arguments, readSettingDefaults(folder), folder);
        switch (outcome.kind) {
            case CommandLineOutcome::Kind::Print:
                streams.out << outcome.text << std::flush;
                return kExitSuccess;
            case CommandLineOutcome::Kind::UsageError:
                streams.err << outcome.text << '\n' << std::flush;
                return kExitUsage;
            default:
                break;
        }
        switch (outcome.request.command) {
            case ConsoleCommand::Check:
                return runCheckCommand(outcome.request, folder, streams);
            case ConsoleCommand::Compare:
                return runCompareCommand(outcome.request, streams);
            case ConsoleCommand::Ports:
                return runPortsCommand(outcome.request, folder, streams);
            case ConsoleCommand::Journal:
                return runJournalCommand(outcome.request, folder, streams);
            default:
                return outcome.request.ports.size() > 1
                           ? runBatch(outcome.request, folder, streams, interrupted)
                           : runOnePort(outcome.request, folder, streams, interrupted);
        }
    } catch (const StandardError& failure) {
        streams.err << "kl720: " << failure.text() << '\n' << std::flush;
    } catch (const std::exception& failure) {
        streams.err << "kl720: " << failure.what() << '\n' << std::flush;
    }
    return kExitFailure;
}

}  // namespace kl720
