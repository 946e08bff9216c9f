#include "journal/outcome_recorder.h"

namespace kl720 {

void OutcomeRecorder::keepFirst(std::string_view ending) {
    if (!ending_) {
        ending_ = std::string(ending);
    }
}

void OutcomeRecorder::beep() {
    completed_ = true;
    shown_.beep();
}

void OutcomeRecorder::failure(std::string_view text, std::string_view caption) {
    keepFirst(text);
    shown_.failure(text, caption);
}

bool OutcomeRecorder::question(std::string_view text, std::string_view caption, QuestionIcon icon) {
    const bool yes = shown_.question(text, caption, icon);
    if (!yes) {
        keepFirst("non");
    }
    return yes;
}

void OutcomeRecorder::plainNotice(std::string_view text, std::string_view caption) {
    keepFirst(text);
    shown_.plainNotice(text, caption);
}

void OutcomeRecorder::standardError(std::string_view text) {
    keepFirst(text);
    shown_.standardError(text);
}

std::string OutcomeRecorder::result() const {
    if (ending_) {
        return *ending_;
    }
    return completed_ ? "ok" : "inachevé";
}

}  // namespace kl720
