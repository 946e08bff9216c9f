#pragma once

#include <cstdio>
#include <cstdlib>

namespace kl720::fuzz {

// A promise of the code under test that an input broke: it is named, and the abort makes the
// fuzzer keep that input as a crash.
inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

}  // namespace kl720::fuzz
