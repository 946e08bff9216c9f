#include "system/termination_cleanup.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace kl720::platform {

namespace {

constexpr std::size_t kLongestPath = 4096;

// One writer's mark. Two buffers: a new path is written into the one the handler is not pointed
// at, and only then does the handler's index move to it, so that a handler still reading the
// slot's last path never reads one being written.
struct MarkSlot {
    std::atomic<bool> taken{false};
    std::atomic<int> shown{-1};
    int lastWritten = 1;  // touched only by the slot's owner
    char paths[2][kLongestPath + 1];
};

MarkSlot slots[kMostMarkedFiles];
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

int takeFreeSlot() {
    for (std::size_t index = 0; index < kMostMarkedFiles; ++index) {
        bool expected = false;
        if (slots[index].taken.compare_exchange_strong(expected, true)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace

RemovalMark::RemovalMark(const std::string& path) {
    if (path.size() > kLongestPath || path.find('\0') != std::string::npos) {
        return;
    }
    slot_ = takeFreeSlot();
    if (slot_ < 0) {
        return;
    }
    MarkSlot& slot = slots[slot_];
    const int buffer = 1 - slot.lastWritten;
    slot.lastWritten = buffer;
    std::memcpy(slot.paths[buffer], path.c_str(), path.size() + 1);
    slot.shown.store(buffer);
}

RemovalMark::RemovalMark(RemovalMark&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

RemovalMark& RemovalMark::operator=(RemovalMark&& other) noexcept {
    if (this != &other) {
        drop();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void RemovalMark::drop() {
    if (slot_ < 0) {
        return;
    }
    slots[slot_].shown.store(-1);
    slots[slot_].taken.store(false);
    slot_ = -1;
}

void forEachMarkedPath(void (*visit)(const char* path)) {
    for (MarkSlot& slot : slots) {
        const int buffer = slot.shown.load();
        if (buffer >= 0) {
            visit(slot.paths[buffer]);
        }
    }
}

}  // namespace kl720::platform
