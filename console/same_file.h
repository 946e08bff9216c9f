#pragma once

#include <string>

namespace kl720 {

// Whether two names lead to one file: the same file when both are there, otherwise the same
// place once links and "..", "." are resolved.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kl720
