#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <utility>

namespace kl720::form_qt {

namespace handover {

// Held by a caller while it posts its call, and taken by the GUI thread before the call runs and
// again to hand the result back. Qt's own queue and semaphore would do the same, but inside the Qt
// library, where ThreadSanitizer cannot see the order they make.
inline std::mutex lock;

}  // namespace handover

// Runs `call` on the GUI thread and returns its result. From a run's worker thread the call waits
// until the GUI thread has carried it out: for the boxes, which hold the run until they are
// answered, and for what a run reads from the window. What a run shows goes through the display
// queue instead and never waits.
template <typename Call>
auto onGuiThread(Call&& call) -> std::invoke_result_t<Call&> {
    using Result = std::invoke_result_t<Call&>;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return call();
    }
    using Kept = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    [[maybe_unused]] Kept result{};
    bool done = false;
    std::condition_variable answered;
    std::unique_lock<std::mutex> posting(handover::lock);
    QMetaObject::invokeMethod(
        application,
        [&] {
            // The caller is waiting, and everything it wrote before posting is in view.
            { const std::lock_guard<std::mutex> posted(handover::lock); }
            if constexpr (std::is_void_v<Result>) {
                call();
            } else {
                result = call();
            }
            const std::lock_guard<std::mutex> back(handover::lock);
            done = true;
            answered.notify_one();
        },
        Qt::QueuedConnection);
    answered.wait(posting, [&done] { return done; });
    if constexpr (!std::is_void_v<Result>) {
        return result;
    }
}

}  // namespace kl720::form_qt
