#pragma once

#include <cstdio>
#include <string_view>

namespace kl720 {

enum class QuestionIcon { Error, None };

// The one seam for everything modal that the operator must see and answer. Each window toolkit
// implements it with its own message boxes, the console with its terminal; tests record what was
// shown.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;

    // The system's default alert sound alone (a run that completed ends with it).
    virtual void beep() = 0;

    // A run's failure: the system's default beep, then a modal box with the error icon and OK.
    // The beep is part of the call, as it is of `question`.
    virtual void failure(std::string_view text, std::string_view caption) = 0;

    // A beep, then a modal box with OK and Cancel; true for OK. Closing the box counts as Cancel.
    virtual bool question(std::string_view text, std::string_view caption, QuestionIcon icon) = 0;

    // The port layer's open failure: a modal box with OK, no beep and no icon.
    virtual void plainNotice(std::string_view text, std::string_view caption) = 0;

    // Why the port could not be held, in one line, beside the box "CreateFile failed!" that says
    // only that: for whoever started the program from a terminal, on standard error. A program
    // started from its menu also shows it on the desktop (NotifyingBoxes).
    virtual void portFailureCause(std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }

    // A file or number failure that ended a handler: error icon, captioned with the application
    // title; `text` already ends with its full stop.
    virtual void standardError(std::string_view text) = 0;
};

}  // namespace kl720
