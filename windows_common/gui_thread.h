#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>
#include <utility>

namespace kl720::gui {

// Runs `call` on the GUI thread and returns its result. From a run's worker thread the call waits
// until the GUI thread has carried it out, so every display change shows in the order made and a
// question blocks the run until it is answered.
template <typename Call>
auto onGuiThread(Call&& call) -> std::invoke_result_t<Call&> {
    using Result = std::invoke_result_t<Call&>;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return call();
    }
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            application, [&call] { call(); }, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            application, [&call, &result] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

}  // namespace kl720::gui
