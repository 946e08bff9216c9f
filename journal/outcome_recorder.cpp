/*
 * Notes how the run ended while passing the boxes on to the operator. Two fields hold it, the
 * first ending text and whether the beep came, and result() weighs them afterwards.
 */
#include "journal/outcome_recorder.h"

namespace kl720 {

void OutcomeRecorder::keepFirst(std::string_view ending) {
    if (!ending_) {
        ending_ = std::string(ending);
    }
}

void OutcomeRecorder::beep() {
    completed_ = true;
    ForwardingBoxes::beep();
}

void OutcomeRecorder::failure(std::string_view text, std::string_view caption) {
    keepFirst(text);
    ForwardingBoxes::failure(text, caption);
}

bool OutcomeRecorder::question(std::string_view text, std::string_view caption, QuestionIcon icon) {
    const bool yes = ForwardingBoxes::question(text, caption, icon);
    // A yes is no ending and records nothing, so the run's later boxes still decide.
    if (!yes) {
        keepFirst("non");
    }
    return yes;
}

void OutcomeRecorder::plainNotice(std::string_view text, std::string_view caption) {
    keepFirst(text);
    ForwardingBoxes::plainNotice(text, caption);
}

void OutcomeRecorder::standardError(std::string_view text) {
    keepFirst(text);
    ForwardingBoxes::standardError(text);
}

std::string OutcomeRecorder::result() const {
    // The text outranks the beep: a run that did both, in either order, is given the text.
    if (ending_) {
        return *ending_;
    }
    return completed_ ? "ok" : "inachevé";
}

}  // namespace kl720
