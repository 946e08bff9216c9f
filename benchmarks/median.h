#pragma once

#include <algorithm>
#include <vector>

namespace kl720::bench {

// The middle value; the upper one of the two in the middle for an even count; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace kl720::bench
