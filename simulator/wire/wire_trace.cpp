/*
 * Writes one text line per byte or note to a file, stamped in seconds since the trace was
 * constructed. Bytes and notes both end in line(), which writes under the mutex and keeps the
 * latest time seen; note() raises its own time to that one and flushes afterwards. With an empty
 * path the file never opens, and these calls write nothing.
 */
#include "simulator/wire/wire_trace.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kl720::sim {

namespace {

std::string byteText(const char* direction, std::uint8_t byte) {
    char text[64];
    // Only printable ASCII is shown as itself, so a control byte cannot break its line: 0x41 ends
    // in "41  A", 0x0A in "0A  .".
    const char shown = (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
    std::snprintf(text, sizeof text, "%s  %02X  %c", direction, byte, shown);
    return text;
}

}  // namespace

WireTrace::WireTrace(const std::string& path)
    : origin_(std::chrono::steady_clock::now()), latest_(origin_) {
    if (path.empty()) {
        return;
    }
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) {
        throw std::runtime_error("cannot write the wire trace " + path);
    }
    file_ << "# KL720 simulator wire trace: seconds since start, direction, byte in hexadecimal,\n"
             "# byte as a character; lines starting with --- are the instrument's own notes.\n";
}

void WireTrace::received(TimePoint when, std::uint8_t byte) {
    if (enabled()) {
        line(when, byteText("PC -> KL720", byte));
    }
}

void WireTrace::sent(TimePoint when, std::uint8_t byte) {
    if (enabled()) {
        line(when, byteText("KL720 -> PC", byte));
    }
}

void WireTrace::note(TimePoint when, const std::string& text) {
    if (enabled()) {
        {
            // The lock ends with this block, because line() takes the same non-recursive mutex.
            // With latest_ at 2.5 s, a note timed 2.1 s is written at 2.5 s.
            std::lock_guard lock(mutex_);
            when = std::max(when, latest_);
        }
        line(when, "--- " + text);
        flush();
    }
}

void WireTrace::flush() {
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
        file_.flush();
    }
}

void WireTrace::line(TimePoint when, const std::string& text) {
    std::lock_guard lock(mutex_);
    latest_ = std::max(latest_, when);
    const double seconds = std::chrono::duration<double>(when - origin_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%12.6f  ", seconds);
    file_ << stamp << text << '\n';
}

}  // namespace kl720::sim
