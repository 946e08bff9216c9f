#pragma once

#include <chrono>
#include <string>

namespace kl720 {

// The moment in the system's local time with its offset from UTC, to the second, as ISO 8601
// writes it: "2026-12-16T14:03:07+01:00".
std::string localTimeWithOffset(std::chrono::system_clock::time_point moment);

// The moment in the system's local time, to the second, as a file name can hold it:
// "20261216-140307".
std::string compactLocalTime(std::chrono::system_clock::time_point moment);

}  // namespace kl720
