#include "display/progress_pair.h"

namespace kl720 {

void ProgressPair::advance(Gauge gauge) {
    ++counter_;
    // Unsigned 32-bit arithmetic, as the counter and total are; a zero total leaves the gauge.
    if (total_ == 0) {
        return;
    }
    const auto raw = static_cast<std::int32_t>(counter_ * 100u / total_);
    const int percent = raw < 0 ? 0 : (raw > 100 ? 100 : raw);
    int& shown = shown_[index(gauge)];
    if (percent != shown) {
        shown = percent;
        panel_.showGauge(gauge, percent);
    }
}

void ProgressPair::resetGauges() {
    total_ = 1;
    counter_ = 0xFFFFFFFFu;
    advanceBootProgress();
    counter_ = 0xFFFFFFFFu;
    advanceFlashProgress();
}

}  // namespace kl720
