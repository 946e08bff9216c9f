#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/screen.h"

namespace kl720 {

// The console while a batch runs, shared by the instruments' runs, each on its own thread.
//
// On a terminal, each instrument has one line kept in place: its port, its gauge's label,
// percentage and rate, and the last thing it said. The lines are redrawn at each refresh when
// something changed; a report goes above them, marked with its port.
//
// Otherwise every line is written whole, starting with its port, so that the lines of different
// instruments never mix: a script's log reads instrument by instrument with grep.
class BatchBoard {
  public:
    // `names`: the names of the instruments' ports, in the order of their indexes.
    BatchBoard(std::ostream& out, std::ostream& err, bool live, std::vector<std::string> names);
    BatchBoard(const BatchBoard&) = delete;
    BatchBoard& operator=(const BatchBoard&) = delete;

    bool live() const { return live_; }

    // A line of one instrument: what it is doing, or a report (`report`) that must not be missed.
    void line(std::size_t instrument, bool report, std::string_view text);
    // The instrument's gauge moved.
    void progress(std::size_t instrument, const ProgressReading& reading);
    // Draws the instruments' lines again when any changed since they were last drawn (live only).
    void refresh();
    // Leaves the instruments' lines as last drawn; whatever is written next comes below them.
    void close();

  private:
    struct Instrument {
        std::string name;       // whole, on every line written whole
        std::string shownName;  // on the live line: its end when it is long
        std::string doing = "en attente";
        std::string gauge;  // "Ecriture      45 %   11520 o/s", empty before any
    };

    std::string liveLine(const Instrument& instrument) const;
    void drawLocked();
    void eraseLocked();

    std::mutex mutex_;
    std::ostream& out_;
    std::ostream& err_;
    const bool live_;
    std::vector<Instrument> instruments_;
    std::size_t nameWidth_ = 0;  // in characters
    bool drawn_ = false;         // the live lines are on the terminal, the cursor below them
    bool changed_ = false;
    bool closed_ = false;
};

// `text` cut to `columns` characters (not bytes: the texts are in UTF-8) and padded with blanks to
// `columns` when `pad`.
std::string fittedText(std::string_view text, std::size_t columns, bool pad);

}  // namespace kl720
