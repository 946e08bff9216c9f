#pragma once

#include <atomic>
#include <istream>
#include <string>

#include "console/terminal/screen.h"
#include "display/message_boxes.h"

namespace kl720 {

// How a run ended, as far as its boxes saw it.
enum class RunOutcome {
    Completed,   // the run's closing beep, with no failure before it
    Failed,      // a failure report or a standard error report
    Declined,    // a question answered "no"
    Unfinished,  // none of these: the run stopped without telling why
};

// How the questions are answered.
struct QuestionAnswers {
    bool yesGiven = false;           // the option that answers yes was given
    std::string yesOption;           // its name, for the refusal's text: "--yes" or "--force"
    bool operatorCanAnswer = false;  // standard input is a terminal
    // Why the answer is no when nobody can answer.
    std::string whyNobodyAnswers = "pas de terminal pour répondre";
};

// The message boxes on a console. A failure report is printed verbatim with its caption, a
// standard error report with the application title. A question is asked on the terminal as
// "[o/N]" (anything but "o" or "oui" is no); without a terminal its answer is no unless the
// option that answers yes was given, and the console says which answer it took and why. Once
// `interrupted` is set, reports are held back: they would only tell of the interruption.
class TerminalBoxes : public MessageBoxes {
  public:
    TerminalBoxes(Screen& screen, std::string applicationTitle, QuestionAnswers answers,
                  std::istream& operatorInput, const std::atomic<bool>& interrupted);

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

    RunOutcome outcome() const;
    // The first failure reported, as printed; empty when there was none.
    const std::string& failureText() const { return failureText_; }

  private:
    void reportUnlessInterrupted(const std::string& line);
    void noteFailure(const std::string& line);

    Screen& screen_;
    std::string applicationTitle_;
    QuestionAnswers answers_;
    std::istream& operatorInput_;
    const std::atomic<bool>& interrupted_;
    bool completed_ = false;
    bool failed_ = false;
    bool declined_ = false;
    std::string failureText_;
};

// True for the answers that mean yes: "o" and "oui", in either case, blanks around them allowed.
bool meansYes(std::string_view answer);

}  // namespace kl720
