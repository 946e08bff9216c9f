/*
 * Collects sentences under one mutex, so threads can record and read at once; a new session
 * forgets the keys but keeps the texts.
 */
#include "simulator/guard/violation_log.h"

namespace kl720::sim {

void ViolationLog::record(const std::string& text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
}

bool ViolationLog::recordOnce(const std::string& key, const std::string& text) {
    std::lock_guard lock(mutex_);
    // insert both tests and stores the key, under the same lock as the text.
    if (!keysThisSession_.insert(key).second) {
        return false;
    }
    texts_.push_back(text);
    return true;
}

void ViolationLog::newSession() {
    std::lock_guard lock(mutex_);
    keysThisSession_.clear();
}

std::vector<std::string> ViolationLog::all() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

}  // namespace kl720::sim
