#include "console/batch/batch_board.h"

#include <algorithm>

namespace kl720 {

namespace {

// The live lines stay within a terminal of 80 columns: a longer one would wrap, and moving up
// over the lines would no longer reach the first.
constexpr std::size_t kLiveColumns = 79;
constexpr std::size_t kGaugeLabelColumns = 12;
// The label and a blank, "100 %", then "  11520 o/s".
constexpr std::size_t kGaugeColumns = kGaugeLabelColumns + 1 + 5 + 12;
// A port's name takes at most this much of a live line, so that what its instrument is doing
// stays in view: a longer one shows its end, where a device's name carries what sets it apart
// ("…A12345-if00-port0").
constexpr std::size_t kNameColumns = 20;
constexpr std::string_view kCutMark = "…";

// Clears from the cursor to the end of the line, after a carriage return.
constexpr std::string_view kClearLine = "\r\x1b[K";
// Clears from the cursor to the end of the screen.
constexpr std::string_view kClearBelow = "\x1b[J";

bool continuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !continuationByte(byte); }));
}

// The last `columns` characters of `name`, the first of them the cut mark when it is cut.
std::string nameEnd(std::string_view name, std::size_t columns) {
    const std::size_t count = characterCount(name);
    if (count <= columns) {
        return std::string(name);
    }
    std::size_t at = 0;
    for (std::size_t dropped = 0; dropped < count - (columns - 1); ++dropped) {
        ++at;
        while (at < name.size() && continuationByte(name[at])) {
            ++at;
        }
    }
    return std::string(kCutMark).append(name.substr(at));
}

std::string cursorUp(std::size_t lines) {
    return "\x1b[" + std::to_string(lines) + "A";
}

std::string gaugeText(const ProgressReading& reading) {
    std::string text = fittedText(reading.label, kGaugeLabelColumns, true) + " ";
    const std::string percent = std::to_string(reading.percent);
    text.append(3 - std::min<std::size_t>(3, percent.size()), ' ').append(percent).append(" %");
    if (reading.bytesPerSecond) {
        const std::string rate = std::to_string(*reading.bytesPerSecond);
        text.append(2 + 6 - std::min<std::size_t>(6, rate.size()), ' ').append(rate).append(" o/s");
    } else {
        text.append(12, ' ');
    }
    return text;
}

}  // namespace

std::string fittedText(std::string_view text, std::size_t columns, bool pad) {
    std::string fitted;
    std::size_t characters = 0;
    for (const char byte : text) {
        if (!continuationByte(byte)) {
            if (characters == columns) {
                break;
            }
            ++characters;
        }
        fitted += byte;
    }
    if (pad) {
        fitted.append(columns - characters, ' ');
    }
    return fitted;
}

BatchBoard::BatchBoard(std::ostream& out, std::ostream& err, bool live,
                       std::vector<std::string> names)
    : out_(out), err_(err), live_(live) {
    for (std::string& name : names) {
        std::string shown = nameEnd(name, kNameColumns);
        nameWidth_ = std::max(nameWidth_, characterCount(shown));
        instruments_.push_back({std::move(name), std::move(shown), "en attente", {}});
    }
    changed_ = live_;
}

void BatchBoard::line(std::size_t instrument, bool report, std::string_view text) {
    const std::scoped_lock lock(mutex_);
    Instrument& which = instruments_.at(instrument);
    if (live_ && !closed_ && !report) {
        // Blanks at the ends of the run's own texts would only take room on the line.
        which.doing = trimmed(text);
        changed_ = true;
        return;
    }
    // Above the live lines, which come back below it.
    eraseLocked();
    std::ostream& stream = report ? err_ : out_;
    stream << which.name << ": " << text << '\n' << std::flush;
    changed_ = live_ && !closed_;
    if (drawn_ || changed_) {
        drawLocked();
    }
}

void BatchBoard::progress(std::size_t instrument, const ProgressReading& reading) {
    const std::scoped_lock lock(mutex_);
    instruments_.at(instrument).gauge = gaugeText(reading);
    changed_ = live_;
}

void BatchBoard::refresh() {
    const std::scoped_lock lock(mutex_);
    if (changed_ && !closed_) {
        drawLocked();
    }
}

void BatchBoard::close() {
    const std::scoped_lock lock(mutex_);
    if (live_ && !closed_) {
        drawLocked();
    }
    closed_ = true;
}

std::string BatchBoard::liveLine(const Instrument& instrument) const {
    std::string text = fittedText(instrument.shownName, nameWidth_ + 2, true);
    text += instrument.gauge.empty() ? std::string(kGaugeColumns, ' ') : instrument.gauge;
    text.append("  ").append(instrument.doing);
    return fittedText(text, kLiveColumns, false);
}

void BatchBoard::drawLocked() {
    if (!live_ || closed_) {
        return;
    }
    std::string frame;
    if (drawn_) {
        frame += cursorUp(instruments_.size());
    }
    for (const Instrument& instrument : instruments_) {
        frame.append(kClearLine).append(liveLine(instrument)).append("\n");
    }
    out_ << frame << std::flush;
    drawn_ = true;
    changed_ = false;
}

void BatchBoard::eraseLocked() {
    if (!drawn_ || closed_) {
        return;
    }
    out_ << cursorUp(instruments_.size()) << "\r" << kClearBelow << std::flush;
    drawn_ = false;
}

}  // namespace kl720
