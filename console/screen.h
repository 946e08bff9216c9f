#pragma once

#include <functional>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace kl720 {

// The console's two output streams. Standard output carries what a person follows (status lines,
// progress, the last line), standard error what must not be missed in a script's log (failure
// reports, refusals, the wire trace). A progress bar on a terminal is redrawn in place; any other
// line first ends it, so that lines never run into each other.
class Screen {
  public:
    Screen(std::ostream& out, std::ostream& err, bool terminal, bool quiet);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool terminal() const { return terminal_; }
    bool quiet() const { return quiet_; }

    // A line of what is going on; left out under --quiet.
    void line(std::string_view text);
    // The progress bar's new text, drawn over the previous one (terminal only, not under --quiet).
    void redrawBar(std::string_view text);
    // The bar stays as last drawn and the next output starts on a new line.
    void endBar();
    // A failure report or a refusal: always shown, on standard error.
    void report(std::string_view text);
    // A question's prompt, left open for the answer typed after it.
    void prompt(std::string_view text);
    void traceLine(std::string_view text);
    // The outcome: always shown.
    void lastLine(std::string_view text);

    // Lines that `holder` holds back to gather them (sector states, a burst on the line) are given
    // out by `giveOut` before any other output, so that they keep their place; an empty function
    // ends the holding back.
    void holdBack(const void* holder, std::function<void()> giveOut);

  private:
    void giveOutHeldLines();

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    bool quiet_;
    bool barOpen_ = false;
    std::vector<std::pair<const void*, std::function<void()>>> holders_;
    bool givingOut_ = false;
};

}  // namespace kl720
