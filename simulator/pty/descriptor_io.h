#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kl720::sim {

// One byte from a descriptor, or none after `timeoutMs` without one.
std::optional<std::uint8_t> readByteWithin(int fd, int timeoutMs);

// Writes every byte, across interruptions; throws std::system_error naming `what` on failure.
void writeEvery(int fd, const std::vector<std::uint8_t>& bytes, const char* what);

}  // namespace kl720::sim
