#pragma once

// The performance counter: a count that moves on many times a millisecond, at a frequency fixed
// at start-up. The system's own millisecond count (GetTickCount) moves in steps of about 16 ms,
// which would let a pause end up to a step early or late in real time.

#include <windows.h>

#include <cstdint>

namespace kl720::win32 {

inline std::int64_t counterFrequency() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}

inline std::int64_t counterNow() {
    LARGE_INTEGER value{};
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

// `microseconds` as counts of the counter.
inline std::int64_t countsOfMicroseconds(std::int64_t microseconds) {
    return microseconds * counterFrequency() / 1'000'000;
}

}  // namespace kl720::win32
