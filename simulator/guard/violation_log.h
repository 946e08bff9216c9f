#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kl720::sim {

// Everything the PC did against the protocol, as readable sentences, kept over the instrument's
// whole life. A problem that would repeat for every byte is told once per power-up.
class ViolationLog {
  public:
    void record(const std::string& text);
    // Records `text` unless `key` was already recorded since the last power-up; returns whether
    // it did.
    bool recordOnce(const std::string& key, const std::string& text);
    void newSession();
    std::vector<std::string> all() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::set<std::string> keysThisSession_;
};

}  // namespace kl720::sim
