#pragma once

#include <functional>
#include <string>

#include "system/standard_error.h"

namespace kl720::test {

// The text of the standard error report a step raises, or "(no error)" when it raises none.
inline std::string standardErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const StandardError& e) {
        return e.text();
    }
    return "(no error)";
}

}  // namespace kl720::test
