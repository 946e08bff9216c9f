/*
 * Turns the message boxes of a run into console lines and questions, and keeps three flags from
 * which the run's outcome is read afterwards. Failures, refusals and the closing beep set these
 * flags even when nothing is printed. The interruption flag is looked at again for each report and
 * question, since it can be set while the run goes on: from then on reports are dropped and
 * questions are answered no.
 */
#include "console/terminal/terminal_boxes.h"

#include <algorithm>
#include <cctype>

namespace kl720 {

namespace {

std::string reportLine(std::string_view caption, std::string_view text) {
    std::string line(caption);
    line += ": ";
    line += text;
    return line;
}

// The loader answers D5h only once after the instrument is started in it: one left in a monitor by
// an earlier run stays silent, which the window's text does not tell.
constexpr std::string_view kSilentLoader = "Initialisation: Caractère D5h non recu";
constexpr std::string_view kSilentLoaderHint =
    "Le KL720 ne répond pas dans son chargeur: vérifier le câble et le port, puis le redémarrer "
    "dans son chargeur (après une course, il reste dans son moniteur).";

}  // namespace

// Blanks include the carriage return that getline leaves from a CRLF line, so " Oui\r" is a yes,
// while an empty answer is a no. The character functions are undefined for negative values, hence
// the passage through unsigned char.
bool meansYes(std::string_view answer) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!answer.empty() && blank(answer.front())) {
        answer.remove_prefix(1);
    }
    while (!answer.empty() && blank(answer.back())) {
        answer.remove_suffix(1);
    }
    std::string lower(answer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "o" || lower == "oui";
}

TerminalBoxes::TerminalBoxes(Screen& screen, std::string applicationTitle, QuestionAnswers answers,
                             std::istream& operatorInput, const std::atomic<bool>& interrupted)
    : screen_(screen),
      applicationTitle_(std::move(applicationTitle)),
      answers_(std::move(answers)),
      operatorInput_(operatorInput),
      interrupted_(interrupted) {}

void TerminalBoxes::beep() {
    completed_ = true;
}

void TerminalBoxes::failure(std::string_view text, std::string_view caption) {
    // Noted before the interruption is looked at, so the outcome is Failed and the text is kept
    // even when the report is held back.
    noteFailure(reportLine(caption, text));
    reportUnlessInterrupted(reportLine(caption, text));
    if (text == kSilentLoader) {
        reportUnlessInterrupted(std::string(kSilentLoaderHint));
    }
}

bool TerminalBoxes::question(std::string_view text, std::string_view caption, QuestionIcon) {
    // Tested before the yes option: once interrupted, even --yes gets a no.
    if (interrupted_) {
        declined_ = true;
        return false;
    }
    if (answers_.yesGiven) {
        screen_.line(reportLine(caption, text) + " oui (" + answers_.yesOption + ")");
        return true;
    }
    if (!answers_.operatorCanAnswer) {
        declined_ = true;
        screen_.report(reportLine(caption, text) + " non: " + answers_.whyNobodyAnswers + " (" +
                       answers_.yesOption + " répond oui)");
        return false;
    }
    std::string prompt(caption);
    prompt.append("\n").append(text).append(" [o/N] ");
    screen_.prompt(prompt);
    std::string answer;
    const bool answered = static_cast<bool>(std::getline(operatorInput_, answer));
    if (!answered) {
        screen_.prompt("\n");  // the prompt's line ends even when the input did
    }
    // The flag may have been set while getline was waiting, so a "oui" typed then still counts as
    // a no.
    if (answered && !interrupted_ && meansYes(answer)) {
        return true;
    }
    declined_ = true;
    return false;
}

// Sets none of the flags, so a notice leaves the outcome as it was.
void TerminalBoxes::plainNotice(std::string_view text, std::string_view caption) {
    reportUnlessInterrupted(reportLine(caption, text));
}

void TerminalBoxes::standardError(std::string_view text) {
    noteFailure(reportLine(applicationTitle_, text));
    reportUnlessInterrupted(reportLine(applicationTitle_, text));
}

RunOutcome TerminalBoxes::outcome() const {
    // The order ranks the endings: a run that has a question declined and still beeps is Declined,
    // and one that also reports a failure is Failed.
    if (failed_) {
        return RunOutcome::Failed;
    }
    if (declined_) {
        return RunOutcome::Declined;
    }
    return completed_ ? RunOutcome::Completed : RunOutcome::Unfinished;
}

void TerminalBoxes::noteFailure(const std::string& line) {
    failed_ = true;
    if (failureText_.empty()) {
        failureText_ = line;
    }
}

void TerminalBoxes::reportUnlessInterrupted(const std::string& line) {
    if (!interrupted_) {
        screen_.report(line);
    }
}

}  // namespace kl720
