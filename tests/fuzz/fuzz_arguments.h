#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kl720::fuzz {

// The most arguments one input makes: a command line, not a file list.
constexpr std::size_t kMostArguments = 64;

// The arguments an input spells, separated by zero bytes: none for an empty input, at most
// kMostArguments, the bytes past the last one dropped.
inline std::vector<std::string> argumentsIn(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size == 0) {
        return arguments;
    }
    arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            arguments.back().push_back(static_cast<char>(data[i]));
        } else if (arguments.size() < kMostArguments) {
            arguments.emplace_back();
        } else {
            break;
        }
    }
    return arguments;
}

}  // namespace kl720::fuzz
