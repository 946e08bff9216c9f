#pragma once

#include <cstdint>

#include "display/run_panel.h"

namespace kl720 {

// One progress counter and total, shared by the window's two gauges. A gauge is told only when
// the percentage it shows changes.
class ProgressPair {
  public:
    explicit ProgressPair(RunPanel& panel) : panel_(panel) {}

    void setTotal(std::uint32_t total) { total_ = total; }
    void setCounter(std::uint32_t counter) { counter_ = counter; }
    std::uint32_t counter() const { return counter_; }
    std::uint32_t total() const { return total_; }

    // Gauge1: the characters of the monitor file read.
    void advanceBootProgress() { advance(Gauge::Loading); }
    // Gauge2 in the flash terminal: the characters of the application file read.
    void advanceFlashProgress() { advance(Gauge::Transfer); }
    // Gauge2 in the backup tool: the bytes received or the groups sent.
    void advanceTransferProgress() { advance(Gauge::Transfer); }

    // Both gauges to 0 and the counter to 0: total 1, counter -1, advance each gauge once.
    void resetGauges();

    int shown(Gauge gauge) const { return shown_[index(gauge)]; }

  private:
    static int index(Gauge gauge) { return gauge == Gauge::Loading ? 0 : 1; }
    void advance(Gauge gauge);

    RunPanel& panel_;
    std::uint32_t counter_ = 0;
    std::uint32_t total_ = 1;
    int shown_[2] = {0, 0};
};

}  // namespace kl720
