#pragma once

#include <atomic>
#include <chrono>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "console/request/console_request.h"
#include "console/terminal/screen.h"
#include "console/terminal/terminal_boxes.h"
#include "system/file_snapshot.h"

namespace kl720 {

// How one run on the line ended.
struct RunEnding {
    int status = 1;       // the exit status this run alone ends with
    std::string summary;  // "réussi", the run's own failure text, "abandonné sur réponse non"...
    std::string duration;  // "4.8 s"
};

class JournalledRun;

// The time since `started` as the last lines give it: "4.8 s".
std::string durationText(std::chrono::steady_clock::time_point started);

// How the run's questions are answered: by the operator when `operatorCanAnswer`, otherwise by
// --yes or --force alone.
QuestionAnswers questionAnswers(const ConsoleRequest& request, bool operatorCanAnswer);

// One run on the line for one instrument of the request, from its checks to its last line, with
// its journal line. Its files are checked as it is made, before anything reads them whole or goes
// on the line. The request and the instrument are kept by reference.
class ConsoleRun {
  public:
    ConsoleRun(const ConsoleRequest& request, const InstrumentPort& instrument,
               const std::string& folder, Screen& screen, QuestionAnswers answers,
               std::istream& operatorInput, const std::atomic<bool>& interrupted);
    ~ConsoleRun();
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    // The first of the run's files that cannot be used, why; none when they all can.
    const std::optional<std::string>& inputProblem() const { return inputProblem_; }

    // Ends a run whose files were refused, without opening the port.
    RunEnding refuseInput();
    // The whole run; its files must not have been refused.
    RunEnding run();

  private:
    std::string duration() const;
    void journalled(std::optional<std::string> result = std::nullopt);
    RunEnding endedBeforeTheLine(std::string_view how, std::string summary);
    RunEnding refused(const std::string& problem);
    bool imageReplacementRefusedAhead() const;
    RunEnding runOnTheLine();
    RunEnding closing(bool stopped, RunOutcome outcome);

    const ConsoleRequest& request_;
    const InstrumentPort& instrument_;
    const std::string& folder_;
    const std::atomic<bool>& interrupted_;
    const QuestionAnswers answers_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    Screen& screen_;
    const std::string name_;
    TerminalBoxes boxes_;
    // Each file read once: by the checks, then for the journal's digest and the run.
    RunFiles files_;
    const std::optional<std::string> inputProblem_;
    std::unique_ptr<JournalledRun> journal_;
};

}  // namespace kl720
