#pragma once

#include <string>

#include "tools/run_material.h"

namespace kl720::tools {

// Empty when both hold the same bytes; otherwise their sizes and the first offset where they
// differ, with both bytes there, for a reader who must find the fault.
std::string firstDifference(const Bytes& actual, const Bytes& expected);

}  // namespace kl720::tools
