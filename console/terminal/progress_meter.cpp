/*
 * Turns a gauge's successive readings into text with a byte rate, as a bar or as plain lines
 * depending on the screen. The first reading since the gauge last started is kept as the base, so
 * the rate is an average from there. Both layouts share one text for the amounts.
 */
#include "console/terminal/progress_meter.h"

#include <algorithm>

namespace kl720 {

namespace {

constexpr int kBarWidth = 30;

std::string amounts(std::uint32_t done, std::uint32_t total,
                    std::optional<std::uint64_t> bytesPerSecond, std::string_view separator) {
    std::string text = std::to_string(done) + "/" + std::to_string(total) + " octets";
    if (bytesPerSecond) {
        text += separator;
        text += std::to_string(*bytesPerSecond) + " o/s";
    }
    return text;
}

}  // namespace

ProgressMeter::ProgressMeter(Screen& screen, std::string label)
    : screen_(screen), label_(std::move(label)) {}

void ProgressMeter::show(int percent, std::uint32_t done, std::uint32_t total,
                         std::uint64_t nowMs) {
    percent = std::clamp(percent, 0, 100);
    // A new meter holds -1, which no clamped percentage is below, so the first call needs the
    // second test to set the base.
    if (percent < lastPercent_ || lastPercent_ < 0) {
        lastQuarter_ = 0;
        firstDone_ = done;
        firstMs_ = nowMs;
    }
    lastPercent_ = percent;
    std::optional<std::uint64_t> rate;
    // Rules out a division by zero and an unsigned wrap. 2304 bytes more after 200 ms give 11520.
    if (nowMs > firstMs_ && done >= firstDone_) {
        rate = (done - firstDone_) * 1000ull / (nowMs - firstMs_);
    }
    const ProgressReading reading{label_, percent, done, total, rate};
    if (screen_.terminal()) {
        screen_.progressBar(reading);
        return;
    }
    const int quarter = percent / 25;
    // A jump from 20 to 80 % goes from quarter 0 to 3 and prints one line, not three.
    if (quarter > lastQuarter_) {
        lastQuarter_ = quarter;
        screen_.line(progressLineText(reading));
    }
}

std::string progressBarText(const ProgressReading& reading) {
    // At 45 %, 45 * 30 / 100 gives 13 marks, which leaves 17 dots.
    const int filled = std::clamp(reading.percent, 0, 100) * kBarWidth / 100;
    std::string text(reading.label);
    text += " [";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    text += "] ";
    const std::string digits = std::to_string(reading.percent);
    text.append(3 - std::min<std::size_t>(3, digits.size()), ' ');
    text += digits + " %  " + amounts(reading.done, reading.total, reading.bytesPerSecond, "  ");
    return text;
}

std::string progressLineText(const ProgressReading& reading) {
    return std::string(reading.label) + ": " + std::to_string(reading.percent) + " % (" +
           amounts(reading.done, reading.total, reading.bytesPerSecond, ", ") + ")";
}

}  // namespace kl720
