#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kl720::tools {

// Runs `work` on a thread of its own and waits for it at most `bound`. Work that has not ended
// by then is stuck: the program names it on stderr and ends at once with exit code 3, since
// nothing that would follow could be trusted. An exception from `work` reaches the caller.
void runWithin(std::chrono::milliseconds bound, const std::string& what,
               const std::function<void()>& work);

}  // namespace kl720::tools
