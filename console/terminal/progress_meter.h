#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/terminal/screen.h"

namespace kl720 {

// One gauge as a person reads it: on a terminal a bar redrawn at every change of its percentage,
// otherwise a plain line at each quarter. Both give the percentage, the bytes done of the total
// and the rate since the gauge started moving.
class ProgressMeter {
  public:
    ProgressMeter(Screen& screen, std::string label);

    // The gauge shows `percent`, with `done` of `total` bytes at `nowMs` (a monotonic clock). A
    // percentage below the last one starts the gauge afresh.
    void show(int percent, std::uint32_t done, std::uint32_t total, std::uint64_t nowMs);

  private:
    Screen& screen_;
    std::string label_;
    int lastPercent_ = -1;
    int lastQuarter_ = 0;
    std::uint32_t firstDone_ = 0;
    std::uint64_t firstMs_ = 0;
};

// "Moniteur [#####.........]  45 %  2048/4551 octets  11520 o/s"; the rate is left out when
// none is known yet.
std::string progressBarText(const ProgressReading& reading);
// "Moniteur: 50 % (2276/4551 octets, 11520 o/s)".
std::string progressLineText(const ProgressReading& reading);

}  // namespace kl720
