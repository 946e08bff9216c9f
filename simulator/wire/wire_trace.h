#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace kl720::sim {

// A person-readable record of the wire: one line per byte with its time on the line, and the
// instrument's own notes (phase changes, violations, power cycles) in between.
class WireTrace {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // An empty path writes nothing.
    explicit WireTrace(const std::string& path);

    bool enabled() const { return file_.is_open(); }
    void received(TimePoint when, std::uint8_t byte);
    void sent(TimePoint when, std::uint8_t byte);
    void note(TimePoint when, const std::string& text);
    void flush();

  private:
    void line(TimePoint when, const std::string& text);

    std::mutex mutex_;
    std::ofstream file_;
    TimePoint origin_;
    TimePoint latest_;  // a note never shows earlier than the byte before it
};

}  // namespace kl720::sim
