#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kl720 {

// One gauge's reading, as a progress bar shows it.
struct ProgressReading {
    std::string_view label;
    int percent = 0;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    std::optional<std::uint64_t> bytesPerSecond;  // none until the gauge has moved for a while
};

// Where a console run talks to the person or the script that follows it. Two kinds of output:
// what a person follows (status lines, progress, the last line) and what must not be missed in a
// script's log (failure reports, refusals, the wire trace). A progress bar on a terminal is
// redrawn in place; any other line first ends it, so that lines never run into each other. The
// kinds of screen differ only in where the lines go.
class Screen {
  public:
    Screen(bool terminal, bool quiet) : terminal_(terminal), quiet_(quiet) {}
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool terminal() const { return terminal_; }
    bool quiet() const { return quiet_; }

    // A line of what is going on; left out under --quiet.
    void line(std::string_view text);
    // The progress bar's new reading, drawn over the previous one (terminal only, not under
    // --quiet); the bar ends by itself at 100 %.
    void progressBar(const ProgressReading& reading);
    // The bar stays as last drawn and the next output starts on a new line.
    void endBar();
    // A failure report or a refusal: always shown, with the reports.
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

  protected:
    enum class Channel { Progress, Reports };

    // A whole line, on the channel's stream.
    virtual void putLine(Channel channel, std::string_view text) = 0;
    // The bar redrawn over itself; the line stays open.
    virtual void putBar(const ProgressReading& reading) = 0;
    // The open bar's line ends.
    virtual void putBarEnd() = 0;
    // Text left open on the progress channel.
    virtual void putPrompt(std::string_view text) = 0;

  private:
    void giveOutHeldLines();

    bool terminal_;
    bool quiet_;
    bool barOpen_ = false;
    std::vector<std::pair<const void*, std::function<void()>>> holders_;
    bool givingOut_ = false;
};

}  // namespace kl720
