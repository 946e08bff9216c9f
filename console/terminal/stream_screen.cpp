#include "console/terminal/stream_screen.h"

#include "console/terminal/progress_meter.h"

namespace kl720 {

namespace {

// Clears from the cursor to the end of the line, after a carriage return.
constexpr std::string_view kRedrawLine = "\r\x1b[K";

}  // namespace

void StreamScreen::putLine(Channel channel, std::string_view text) {
    std::ostream& stream = channel == Channel::Reports ? err_ : out_;
    stream << text << '\n' << std::flush;
}

void StreamScreen::putBar(const ProgressReading& reading) {
    out_ << kRedrawLine << progressBarText(reading) << std::flush;
}

void StreamScreen::putBarEnd() {
    out_ << '\n' << std::flush;
}

void StreamScreen::putPrompt(std::string_view text) {
    out_ << text << std::flush;
}

}  // namespace kl720
