/*
 * Puts the work on a second thread and passes its end or its exception back through a promise, so
 * that the caller can stop waiting at the bound.
 */
#include "tools/run_within.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace kl720::tools {

void runWithin(std::chrono::milliseconds bound, const std::string& what,
               const std::function<void()>& work) {
    std::promise<void> ended;
    std::future<void> outcome = ended.get_future();
    std::thread worker([&work, &ended] {
        try {
            work();
            ended.set_value();
        } catch (...) {
            ended.set_exception(std::current_exception());
        }
    });
    if (outcome.wait_for(bound) == std::future_status::timeout) {
        std::fprintf(stderr, "STUCK: %s has not ended within %lld s\n", what.c_str(),
                     static_cast<long long>(bound.count() / 1000));
        std::fflush(nullptr);
        // _Exit runs no destructors; destroying the still joinable `worker` would call
        // std::terminate.
        std::_Exit(3);
    }
    worker.join();
    outcome.get();
}

}  // namespace kl720::tools
