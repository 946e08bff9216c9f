#include "console/run/console_run.h"

#include <cstdio>

#include "backuptool/backup_image.h"
#include "backuptool/image_comparison.h"
#include "backuptool/transfer_run.h"
#include "console/checks/input_checks.h"
#include "console/process/exit_status.h"
#include "console/request/flash_selection.h"
#include "console/request/port_choice.h"
#include "console/run/interruptible_port.h"
#include "console/terminal/terminal_panel.h"
#include "console/trace/trace_port.h"
#include "flashloader/flash_run.h"
#include "journal/journalled_run.h"
#include "line_setup/line_settings.h"
#include "link/hex_record_scanner.h"
#include "system/paths.h"
#include "system/settings_files.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

// A verify lists this many differing groups at the most, and counts the rest.
constexpr std::size_t kListedGroups = 16;

// The files a backup's image must never replace: the run's own monitor and journal, and those
// the working folder's programs read or keep.
std::vector<KeptFile> keptFilesOf(const ConsoleRequest& request, const std::string& folder) {
    std::vector<KeptFile> kept = keptWorkingFiles(folder);
    kept.push_back({"le moniteur", request.monitor});
    kept.push_back({"le journal", request.journal});
    return kept;
}

// How much of the run's file it reads: a longer image's first 8704 bytes, all of an application.
FileExtent fileExtentOf(ConsoleCommand command) {
    return command == ConsoleCommand::Flash ? kHexFileExtent : kImageExtent;
}

// The files are checked as the run reads them: the bytes checked here are those the journal
// digests and the run sends or compares with.
std::optional<std::string> firstInputProblem(const ConsoleRequest& request,
                                             const InstrumentPort& instrument,
                                             const std::string& folder, RunFiles& files) {
    if (auto problem =
            hexFileProblem("moniteur", files.snapshot(request.monitor, kHexFileExtent))) {
        return problem;
    }
    FileSnapshot& file = files.snapshot(instrument.file, fileExtentOf(request.command));
    switch (request.command) {
        case ConsoleCommand::Flash:
            return hexFileProblem("application", file);
        case ConsoleCommand::Backup:
            return checkImageToWrite(instrument.file, keptFilesOf(request, folder));
        default:
            // A restore sends the image, a verify compares with it: either way it must be whole.
            return checkImageToRestore(file);
    }
}

std::string headerLine(const ConsoleRequest& request, const InstrumentPort& instrument,
                       const SerialPort& port) {
    std::string line = "kl720 ";
    line.append(commandName(request.command)).append(": ").append(instrument.file);
    line.append(" par ").append(instrument.port);
    if (port.openDeviceName() != instrument.port) {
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

void runFlash(const ConsoleRequest& request, const std::string& application, SerialPort& port,
              Screen& screen, JournalledRun& journal) {
    TerminalFlashPanel panel(screen, selectionFor(request));
    ProgressPair progress(panel);
    panel.follow(progress);
    ProtectionTable protection{};
    FlashRun run{port,           panel,           journal.boxes(), progress,
                 protection,     request.monitor, application,     &journal.instrumentState(),
                 journal.files()};
    runFlashProgramming(run);
}

std::string_view transferTitle(ConsoleCommand command) {
    switch (command) {
        case ConsoleCommand::Backup:
            return "Sauvegarde";
        case ConsoleCommand::Restore:
            return "Restitution";
        default:
            return "Vérification";
    }
}

// Equal data end the run well; different data are listed group by group, then reported as the
// run's failure, which the journal keeps as its result.
void reportVerify(const std::optional<ImageComparison>& comparison, Screen& screen,
                  MessageBoxes& boxes) {
    if (!comparison) {
        return;
    }
    if (comparison->equal()) {
        screen.line("données du KL720 identiques à l'image");
        return;
    }
    for (const std::string& line : differingGroupLines(*comparison, kListedGroups)) {
        screen.line(line);
    }
    boxes.failure(differenceSummary(*comparison), "Vérification");
}

// A backup's digest of the image it put in place; none otherwise.
std::optional<std::string> runTransfer(const ConsoleRequest& request, const std::string& image,
                                       const std::string& folder, SerialPort& port, Screen& screen,
                                       JournalledRun& journal) {
    MessageBoxes& boxes = journal.boxes();
    TerminalTransferPanel panel(screen, std::string(transferTitle(request.command)));
    ProgressPair progress(panel);
    panel.follow(progress);
    TransferRun run{port,
                    panel,
                    boxes,
                    progress,
                    request.monitor,
                    image,
                    &journal.instrumentState(),
                    keptFilesOf(request, folder),
                    journal.files()};
    switch (request.command) {
        case ConsoleCommand::Backup:
            return runBackup(run);
        case ConsoleCommand::Restore:
            runRestore(run);
            return std::nullopt;
        default:
            reportVerify(runVerify(run), screen, boxes);
            return std::nullopt;
    }
}

// The last line's words after the command's name, the exit status and the summary that go with
// how the run ended.
struct Closing {
    std::string words;
    int status;
    std::string summary;
};

Closing closingFor(bool interrupted, RunOutcome outcome, const std::string& failureText) {
    if (interrupted) {
        return {"interrompu après ", kExitInterrupted, "interrompu"};
    }
    switch (outcome) {
        case RunOutcome::Completed:
            return {"réussi en ", kExitSuccess, "réussi"};
        case RunOutcome::Declined:
            return {"abandonné sur réponse non après ", kExitFailure, "abandonné sur réponse non"};
        case RunOutcome::Failed:
            return {"échec après ", kExitFailure, failureText.empty() ? "échec" : failureText};
        default:
            return {"inachevé après ", kExitFailure, "inachevé"};
    }
}

// The run's line in the journal: the console's own request, its file as a full path.
RunIdentity journalIdentity(const ConsoleRequest& request, const InstrumentPort& instrument,
                            const std::string& folder, RunFiles& files) {
    const JournalledOperation operation =
        request.command == ConsoleCommand::Flash     ? JournalledOperation::Flash
        : request.command == ConsoleCommand::Backup  ? JournalledOperation::Backup
        : request.command == ConsoleCommand::Restore ? JournalledOperation::Restore
                                                     : JournalledOperation::Verify;
    return {"kl720",
            operation,
            instrument.port,
            std::to_string(request.speed),
            fullPathIn(folder, instrument.file),
            instrument.identity,
            fileExtentOf(request.command),
            fullPathIn(folder, request.monitor),
            &files};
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

}  // namespace

std::string durationText(std::chrono::steady_clock::time_point started) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", elapsed.count());
    return text;
}

QuestionAnswers questionAnswers(const ConsoleRequest& request, bool operatorCanAnswer) {
    return request.command == ConsoleCommand::Flash
               ? QuestionAnswers{request.yes, "--yes", operatorCanAnswer}
               : QuestionAnswers{request.force, "--force", operatorCanAnswer};
}

ConsoleRun::ConsoleRun(const ConsoleRequest& request, const InstrumentPort& instrument,
                       const std::string& folder, Screen& screen, QuestionAnswers answers,
                       std::istream& operatorInput, const std::atomic<bool>& interrupted)
    : request_(request),
      instrument_(instrument),
      folder_(folder),
      interrupted_(interrupted),
      answers_(answers),
      screen_(screen),
      name_(std::string("kl720 ").append(commandName(request.command)).append(": ")),
      boxes_(screen_, std::string(applicationTitle(request.command)), std::move(answers),
             operatorInput, interrupted),
      // The files are checked before anything reads them whole: the journal's digest of a file
      // the checks refuse could take without end.
      inputProblem_(firstInputProblem(request, instrument, folder, files_)),
      journal_(std::make_unique<JournalledRun>(request.journal,
                                               journalIdentity(request, instrument, folder, files_),
                                               boxes_, !inputProblem_.has_value())) {
    if (request.command == ConsoleCommand::Flash) {
        journal_->noteSectors(sectorListText(selectionFor(request).selected));
    }
    // A journal that another program holds locked is not waited for past Ctrl-C.
    journal_->stopWaitingWhen([this] { return interrupted_.load(); });
}

ConsoleRun::~ConsoleRun() = default;

RunEnding ConsoleRun::refuseInput() {
    return refused(inputProblem_.value_or("refusé"));
}

RunEnding ConsoleRun::run() {
    if (inputProblem_) {
        return refuseInput();
    }
    if (interrupted_) {
        journalled("interrompu");
        return closing(true, RunOutcome::Unfinished);
    }
    if (imageReplacementRefusedAhead()) {
        journal_->boxes().question("Voulez-vous le remplacer?",
                                   "Fichier de sauvegarde déjà existant!", QuestionIcon::None);
        journalled();
        return endedBeforeTheLine("abandonné sur réponse non", "abandonné sur réponse non");
    }
    return runOnTheLine();
}

std::string ConsoleRun::duration() const {
    return durationText(started_);
}

// Whatever the end, the journal has its line; one it cannot take is one more line here. An
// instrument the run left without a whole program, or with mixed data, is one more line too.
void ConsoleRun::journalled(std::optional<std::string> result) {
    if (const auto problem = journal_->finish(std::move(result))) {
        screen_.report("kl720: " + *problem);
    }
    if (const auto warning = journal_->warning()) {
        screen_.report("kl720: " + *warning);
    }
}

RunEnding ConsoleRun::endedBeforeTheLine(std::string_view how, std::string summary) {
    const std::string took = duration();
    screen_.lastLine(name_ + std::string(how) + ", rien n'a été envoyé (" + took + ")");
    return {kExitFailure, std::move(summary), took};
}

RunEnding ConsoleRun::refused(const std::string& problem) {
    screen_.report(name_ + problem);
    journalled(problem);
    return endedBeforeTheLine("refusé", problem);
}

// The answer a backup would get to "Voulez-vous le remplacer?" is known before the first byte
// when nobody can answer and --force was not given: the run would only leave the instrument in
// its monitor.
bool ConsoleRun::imageReplacementRefusedAhead() const {
    return request_.command == ConsoleCommand::Backup && !request_.force &&
           !answers_.operatorCanAnswer && fileExists(instrument_.file);
}

RunEnding ConsoleRun::runOnTheLine() {
    ConsoleLine line(request_, folder_, screen_, interrupted_);
    SerialPort& port = line.port();
    const PortOpening opening = openNamedPort(port, instrument_.port);
    if (!opening.held) {
        return refused(portFailureLine(instrument_.port, opening));
    }
    configureLine(port, request_.speed);
    screen_.line(headerLine(request_, instrument_, port));

    if (!interrupted_) {
        if (request_.command == ConsoleCommand::Flash) {
            runFlash(request_, instrument_.file, port, screen_, *journal_);
        } else {
            journal_->noteWrittenImage(
                runTransfer(request_, instrument_.file, folder_, port, screen_, *journal_));
        }
    }
    port.close();
    const RunOutcome outcome = boxes_.outcome();
    // An interruption after the run's last step has changed nothing: the run's outcome stands.
    const bool stopped = interrupted_ && outcome != RunOutcome::Completed;
    journalled(stopped ? std::optional<std::string>("interrompu") : std::nullopt);
    return closing(stopped, outcome);
}

// The last line, with the run's duration.
RunEnding ConsoleRun::closing(bool stopped, RunOutcome outcome) {
    const Closing ending = closingFor(stopped, outcome, boxes_.failureText());
    const std::string took = duration();
    screen_.lastLine(name_ + ending.words + took);
    return {ending.status, ending.summary, took};
}

}  // namespace kl720
