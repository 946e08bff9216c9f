#include "system/termination_cleanup.h"

#include <atomic>
#include <cstring>

namespace kl720::platform {

namespace {

constexpr std::size_t kLongestPath = 4096;

// Two buffers: a new path is written into the one the handler is not pointed at, and only then
// does the handler's index move to it, so the handler never reads a path being written.
char markedPaths[2][kLongestPath + 1];
std::atomic<int> markedSlot{-1};
int lastWrittenSlot = 1;  // touched only by the thread that marks, one backup at a time
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void markForRemovalOnTermination(const std::string& path) {
    if (path.size() > kLongestPath || path.find('\0') != std::string::npos) {
        unmarkForRemovalOnTermination();
        return;
    }
    const int slot = 1 - lastWrittenSlot;
    lastWrittenSlot = slot;
    std::memcpy(markedPaths[slot], path.c_str(), path.size() + 1);
    markedSlot.store(slot);
}

void unmarkForRemovalOnTermination() {
    markedSlot.store(-1);
}

const char* markedPathNow() {
    const int slot = markedSlot.load();
    return slot < 0 ? nullptr : markedPaths[slot];
}

}  // namespace kl720::platform
