/*
 * Passes the calls it overrides on to the wrapped port and gathers the bytes, with the annotator's
 * notes, into one burst that flush() turns into a line for the sink. Writes and reads meet in
 * add(), which ends the burst when the direction turns or a line is full. A read without a byte,
 * close() and the destructor flush too, so a burst still held is not lost.
 */
#include "console/trace/trace_port.h"

#include <algorithm>
#include <cstdio>

namespace kl720 {

namespace {

constexpr std::size_t kBytesPerLine = 32;

}  // namespace

TracePort::TracePort(SerialPort& wire, TickSource& ticks, LineSink sink)
    : ForwardingPort(wire, ticks), sink_(std::move(sink)), origin_(ticks.now()) {}

TracePort::~TracePort() {
    flush();
}

void TracePort::close() {
    flush();
    ForwardingPort::close();
}

void TracePort::writeByte(std::uint8_t byte) {
    ForwardingPort::writeByte(byte);
    // On a closed port neither the trace nor the annotator gets the byte, so the annotator's stage
    // stays in step with what is printed.
    if (isOpen()) {
        add(Direction::Out, &byte, 1, annotator_.sent(&byte, 1, false));
    }
}

void TracePort::writeBlock(std::size_t count, const std::uint8_t* bytes) {
    ForwardingPort::writeBlock(count, bytes);
    // The port takes no more than its largest block.
    count = std::min(count, kLargestBlock);
    if (isOpen() && count > 0) {
        add(Direction::Out, bytes, count, annotator_.sent(bytes, count, true));
    }
}

bool TracePort::readByte(std::uint8_t& place) {
    if (!ForwardingPort::readByte(place)) {
        flush();
        return false;
    }
    add(Direction::In, &place, 1, annotator_.received(place));
    return true;
}

void TracePort::add(Direction direction, const std::uint8_t* bytes, std::size_t count,
                    const std::string& note) {
    if (direction != direction_) {
        // Must come before the assignment: flush() labels the held bytes with direction_.
        flush();
        direction_ = direction;
    }
    if (burst_.empty()) {
        burstStart_ = tick();
    }
    // Only a repeat of the last note is dropped, so sixteen "group 0" in a row print once.
    if (!note.empty() && (notes_.empty() || notes_.back() != note)) {
        notes_.push_back(note);
    }
    for (std::size_t i = 0; i < count; ++i) {
        burst_.push_back(bytes[i]);
        if (burst_.size() == kBytesPerLine) {
            flush();
            // Stamps the rest of this block: 172 bytes give five lines of 32 and one of 12, and
            // the note stands on the first line only, since flush() clears it.
            burstStart_ = tick();
        }
    }
}

void TracePort::flush() {
    if (burst_.empty()) {
        notes_.clear();
        return;
    }
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "%8u ms  ",
                  static_cast<unsigned>(ticksBetween(origin_, burstStart_)));
    std::string line = stamp;
    line += direction_ == Direction::Out ? "PC -> KL " : "KL -> PC ";
    for (std::uint8_t byte : burst_) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(byte));
        line += hex;
    }
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        line += i == 0 ? "  -- " : "; ";
        line += notes_[i];
    }
    // Emptied before the sink runs, so a flush() from within the sink prints nothing twice.
    burst_.clear();
    notes_.clear();
    sink_(line);
}

}  // namespace kl720
