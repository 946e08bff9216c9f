#pragma once

#include <string>
#include <vector>

#include "system/termination_cleanup.h"

namespace kl720::test {

// The paths a signal would remove now.
inline std::vector<std::string> markedPaths() {
    static std::vector<std::string>* collected = nullptr;
    std::vector<std::string> paths;
    collected = &paths;
    platform::forEachMarkedPath([](const char* path) { collected->emplace_back(path); });
    collected = nullptr;
    return paths;
}

}  // namespace kl720::test
