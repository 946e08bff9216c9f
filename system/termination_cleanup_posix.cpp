#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "system/termination_cleanup.h"

namespace kl720::platform {

namespace {

extern "C" void onTermination(int signalNumber) {
    const int saved = errno;
    forEachMarkedPath([](const char* path) { ::unlink(path); });
    errno = saved;
    // The handler was reset to the default on entry; the signal, blocked until this returns,
    // then ends the program with the status its sender expects.
    ::raise(signalNumber);
}

}  // namespace

void removeMarkedFileOnTermination() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace kl720::platform
