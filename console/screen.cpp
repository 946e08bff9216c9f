/*
 * Writes a run's lines to two streams while keeping a redrawn bar and held-back lines in order.
 * Before new text, the holders give out their lines and an open bar is ended; a redraw skips that
 * second step so that the bar stays on its line. barOpen_, set by a redraw and cleared by endBar,
 * tells whether a line break is still owed.
 */
#include "console/screen.h"

namespace kl720 {

namespace {

// Clears from the cursor to the end of the line, after a carriage return.
constexpr std::string_view kRedrawLine = "\r\x1b[K";

}  // namespace

Screen::Screen(std::ostream& out, std::ostream& err, bool terminal, bool quiet)
    : out_(out), err_(err), terminal_(terminal), quiet_(quiet) {}

Screen::~Screen() {
    endBar();
}

void Screen::line(std::string_view text) {
    if (quiet_) {
        return;
    }
    giveOutHeldLines();
    endBar();
    out_ << text << '\n' << std::flush;
}

void Screen::redrawBar(std::string_view text) {
    if (!terminal_ || quiet_) {
        return;
    }
    giveOutHeldLines();
    out_ << kRedrawLine << text << std::flush;
    barOpen_ = true;
}

void Screen::holdBack(const void* holder, std::function<void()> giveOut) {
    // Dropping the old entry first keeps one function per holder, the newest at the back.
    std::erase_if(holders_, [holder](const auto& held) { return held.first == holder; });
    if (giveOut) {
        holders_.emplace_back(holder, std::move(giveOut));
    }
}

void Screen::giveOutHeldLines() {
    // A holder's function may print through this screen, which leads back here; the flag stops the
    // recursion.
    if (givingOut_) {
        return;
    }
    givingOut_ = true;
    for (const auto& held : holders_) {
        held.second();
    }
    givingOut_ = false;
}

void Screen::endBar() {
    if (barOpen_) {
        out_ << '\n' << std::flush;
        barOpen_ = false;
    }
}

void Screen::report(std::string_view text) {
    giveOutHeldLines();
    endBar();
    err_ << text << '\n' << std::flush;
}

void Screen::prompt(std::string_view text) {
    giveOutHeldLines();
    endBar();
    out_ << text << std::flush;
}

void Screen::traceLine(std::string_view text) {
    giveOutHeldLines();
    endBar();
    err_ << text << '\n' << std::flush;
}

void Screen::lastLine(std::string_view text) {
    giveOutHeldLines();
    endBar();
    out_ << text << '\n' << std::flush;
}

}  // namespace kl720
