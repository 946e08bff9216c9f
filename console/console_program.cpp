#include "console/console_program.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "backuptool/transfer_run.h"
#include "console/command_line.h"
#include "console/flash_selection.h"
#include "console/input_checks.h"
#include "console/interruptible_port.h"
#include "console/port_choice.h"
#include "console/screen.h"
#include "console/setting_defaults.h"
#include "console/terminal_boxes.h"
#include "console/terminal_panel.h"
#include "console/trace_port.h"
#include "display/journalled_run.h"
#include "flashloader/flash_run.h"
#include "line/line_settings.h"
#include "system/paths.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

using Clock = std::chrono::steady_clock;

std::string durationText(Clock::time_point started) {
    const std::chrono::duration<double> elapsed = Clock::now() - started;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", elapsed.count());
    return text;
}

std::optional<std::string> firstInputProblem(const ConsoleRequest& request) {
    if (auto problem = hexFileProblem("moniteur", request.monitor)) {
        return problem;
    }
    switch (request.command) {
        case ConsoleCommand::Flash:
            return hexFileProblem("application", request.file);
        case ConsoleCommand::Backup:
            return checkImageToWrite(request.file);
        default:
            return checkImageToRestore(request.file);
    }
}

std::string headerLine(const ConsoleRequest& request, const SerialPort& port) {
    std::string line = "kl720 ";
    line.append(commandName(request.command)).append(": ").append(request.file);
    line.append(" par ").append(request.port);
    if (port.openDeviceName() != request.port) {
        line += " (" + port.openDeviceName() + ")";
    }
    line.append(" à ").append(std::to_string(request.speed));
    line.append(" bit/s, moniteur ").append(request.monitor);
    if (request.command == ConsoleCommand::Flash) {
        line.append(", type ").append(downloadTypeName(request.downloadType)).append(", secteurs");
        const SectorSelection selection = selectionFor(request);
        for (int n = 0; n < kSectorCount; ++n) {
            if (selection.selected[static_cast<std::size_t>(n)]) {
                line.append(" ").append(std::to_string(n));
            }
        }
    }
    return line;
}

void runFlash(const ConsoleRequest& request, SerialPort& port, Screen& screen,
              MessageBoxes& boxes) {
    TerminalFlashPanel panel(screen, selectionFor(request));
    ProgressPair progress(panel);
    panel.follow(progress);
    ProtectionTable protection{};
    FlashRun run{port, panel, boxes, progress, protection, request.monitor, request.file};
    runFlashProgramming(run);
}

void runTransfer(const ConsoleRequest& request, SerialPort& port, Screen& screen,
                 MessageBoxes& boxes) {
    const bool backup = request.command == ConsoleCommand::Backup;
    TerminalTransferPanel panel(screen, backup ? "Sauvegarde" : "Restitution");
    ProgressPair progress(panel);
    panel.follow(progress);
    TransferRun run{port, panel, boxes, progress, request.monitor, request.file};
    if (backup) {
        runBackup(run);
    } else {
        runRestore(run);
    }
}

// The last line, with the run's duration, and the exit status it goes with.
int closingLine(Screen& screen, const std::string& name, bool interrupted, RunOutcome outcome,
                const std::string& duration) {
    if (interrupted) {
        screen.lastLine(name + "interrompu après " + duration);
        return kExitInterrupted;
    }
    switch (outcome) {
        case RunOutcome::Completed:
            screen.lastLine(name + "réussi en " + duration);
            return kExitSuccess;
        case RunOutcome::Declined:
            screen.lastLine(name + "abandonné sur réponse non après " + duration);
            return kExitFailure;
        case RunOutcome::Failed:
            screen.lastLine(name + "échec après " + duration);
            return kExitFailure;
        default:
            screen.lastLine(name + "inachevé après " + duration);
            return kExitFailure;
    }
}

// The run's line in the journal: the console's own request, its file as a full path.
RunIdentity journalIdentity(const ConsoleRequest& request, const std::string& folder) {
    const JournalledOperation operation =
        request.command == ConsoleCommand::Flash    ? JournalledOperation::Flash
        : request.command == ConsoleCommand::Backup ? JournalledOperation::Backup
                                                    : JournalledOperation::Restore;
    return {"kl720", operation, request.port, std::to_string(request.speed),
            fullPathIn(folder, request.file)};
}

QuestionAnswers questionAnswers(const ConsoleRequest& request, const ConsoleStreams& streams) {
    return request.command == ConsoleCommand::Flash
               ? QuestionAnswers{request.yes, "--yes", streams.inputIsTerminal}
               : QuestionAnswers{request.force, "--force", streams.inputIsTerminal};
}

// The line as a console run sees it: the system's port, seen through the trace when it is asked
// for, then through the operator's interruption.
class ConsoleLine {
  public:
    ConsoleLine(const ConsoleRequest& request, const std::string& folder, Screen& screen,
                const std::atomic<bool>& interrupted)
        : runTicks_(clock_, interrupted), wire_(makeSystemSerialPort(clock_, folder)) {
        if (request.trace) {
            trace_ = std::make_unique<TracePort>(
                *wire_, clock_, [&screen](std::string_view line) { screen.traceLine(line); });
            // A burst is printed once it has ended; whatever the run prints meanwhile comes
            // after it.
            screen.holdBack(trace_.get(), [this] { trace_->flush(); });
        }
        port_ = std::make_unique<InterruptiblePort>(
            trace_ ? static_cast<SerialPort&>(*trace_) : *wire_, runTicks_, interrupted);
    }

    SerialPort& port() { return *port_; }

  private:
    SystemTick clock_;
    InterruptibleTick runTicks_;
    std::unique_ptr<SerialPort> wire_;
    std::unique_ptr<TracePort> trace_;
    std::unique_ptr<InterruptiblePort> port_;
};

int runRequest(const ConsoleRequest& request, const std::string& folder,
               const ConsoleStreams& streams, const std::atomic<bool>& interrupted) {
    const Clock::time_point started = Clock::now();
    Screen screen(streams.out, streams.err, streams.outputIsTerminal, request.quiet);
    const std::string name =
        std::string("kl720 ").append(commandName(request.command)).append(": ");
    TerminalBoxes boxes(screen, std::string(applicationTitle(request.command)),
                        questionAnswers(request, streams), streams.in, interrupted);
    JournalledRun journal(request.journal, journalIdentity(request, folder), boxes);
    if (request.command == ConsoleCommand::Flash) {
        journal.noteSectors(sectorListText(selectionFor(request).selected));
    }
    // Whatever the end, the journal has its line; one it cannot take is one more line here.
    const auto journalled = [&](std::optional<std::string> result = std::nullopt) {
        if (const auto problem = journal.finish(std::move(result))) {
            screen.report("kl720: " + *problem);
        }
    };
    const auto refused = [&](const std::string& problem) {
        screen.report(name + problem);
        journalled(problem);
        screen.lastLine(name + "refusé, rien n'a été envoyé (" + durationText(started) + ")");
        return kExitFailure;
    };

    if (const auto problem = firstInputProblem(request)) {
        return refused(*problem);
    }

    ConsoleLine line(request, folder, screen, interrupted);
    SerialPort& port = line.port();
    const PortOpening opening = openNamedPort(port, request.port);
    if (!opening.held) {
        return refused(portFailureLine(request.port, opening));
    }
    configureLine(port, request.speed);
    screen.line(headerLine(request, port));

    if (!interrupted) {
        if (request.command == ConsoleCommand::Flash) {
            runFlash(request, port, screen, journal.boxes());
        } else {
            runTransfer(request, port, screen, journal.boxes());
        }
    }
    port.close();
    const RunOutcome outcome = boxes.outcome();
    // An interruption after the run's last step has changed nothing: the run's outcome stands.
    const bool stopped = interrupted && outcome != RunOutcome::Completed;
    journalled(stopped ? std::optional<std::string>("interrompu") : std::nullopt);
    return closingLine(screen, name, stopped, outcome, durationText(started));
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
                return runRequest(outcome.request, folder, streams, interrupted);
        }
    } catch (const StandardError& failure) {
        streams.err << "kl720: " << failure.text() << '\n' << std::flush;
    } catch (const std::exception& failure) {
        streams.err << "kl720: " << failure.what() << '\n' << std::flush;
    }
    return kExitFailure;
}

}  // namespace kl720
