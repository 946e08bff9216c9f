/*
 * Decides what is shown and in which order, and leaves the writing to the put functions of the
 * derived screen. Held lines come out before new text, and an open bar is ended before whole lines
 * and prompts, while a new reading redraws it.
 */
#include "console/terminal/screen.h"

namespace kl720 {

void Screen::line(std::string_view text) {
    if (quiet_) {
        return;
    }
    giveOutHeldLines();
    endBar();
    putLine(Channel::Progress, text);
}

void Screen::progressBar(const ProgressReading& reading) {
    if (!terminal_ || quiet_) {
        return;
    }
    giveOutHeldLines();
    putBar(reading);
    barOpen_ = true;
    if (reading.percent >= 100) {
        endBar();
    }
}

void Screen::holdBack(const void* holder, std::function<void()> giveOut) {
    std::erase_if(holders_, [holder](const auto& held) { return held.first == holder; });
    if (giveOut) {
        holders_.emplace_back(holder, std::move(giveOut));
    }
}

void Screen::giveOutHeldLines() {
    // The functions called below may print through this screen and so come back here; the flag
    // makes that inner call do nothing.
    if (givingOut_) {
        return;
    }
    givingOut_ = true;
    for (const auto& held : holders_) {
        held.second();
    }
    givingOut_ = false;
}

// StreamScreen calls this from its own destructor, because its putBarEnd can no longer be reached
// once the base destructor runs.
void Screen::endBar() {
    if (barOpen_) {
        putBarEnd();
        barOpen_ = false;
    }
}

void Screen::report(std::string_view text) {
    giveOutHeldLines();
    endBar();
    putLine(Channel::Reports, text);
}

void Screen::prompt(std::string_view text) {
    giveOutHeldLines();
    endBar();
    putPrompt(text);
}

void Screen::traceLine(std::string_view text) {
    giveOutHeldLines();
    endBar();
    putLine(Channel::Reports, text);
}

void Screen::lastLine(std::string_view text) {
    giveOutHeldLines();
    endBar();
    putLine(Channel::Progress, text);
}

}  // namespace kl720
