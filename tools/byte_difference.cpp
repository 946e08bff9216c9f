/*
 * Finds the first offset at which two byte strings part by walking both from the start, and words
 * the result for a reader.
 */
#include "tools/byte_difference.h"

#include <cstdio>

namespace kl720::tools {

std::string firstDifference(const Bytes& actual, const Bytes& expected) {
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    // Reaching both ends at once means equal content and equal length; when one is a mere prefix,
    // only the shorter has ended.
    if (at == actual.size() && at == expected.size()) {
        return "";
    }
    char text[160];
    if (at < actual.size() && at < expected.size()) {
        std::snprintf(text, sizeof text,
                      "%zu bytes, %zu expected; first difference at %zu: %02Xh, %02Xh expected",
                      actual.size(), expected.size(), at, actual[at], expected[at]);
    } else {
        std::snprintf(text, sizeof text, "%zu bytes, %zu expected, the same up to there",
                      actual.size(), expected.size());
    }
    return text;
}

}  // namespace kl720::tools
