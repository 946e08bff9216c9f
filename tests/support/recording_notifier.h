#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "system/desktop_notifier.h"

namespace kl720::test {

// Records each notification in place of the desktop's service; a run's thread may send one.
class RecordingNotifier : public DesktopNotifier {
  public:
    struct Sent {
        std::string summary;
        std::string body;
        bool operator==(const Sent&) const = default;
    };

    bool notify(std::string_view summary, std::string_view body) override {
        const std::lock_guard lock(mutex_);
        sent_.push_back({std::string(summary), std::string(body)});
        return true;
    }
    std::vector<Sent> sent() const {
        const std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

}  // namespace kl720::test
