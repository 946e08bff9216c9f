#include <windows.h>

#include <csignal>

#include "settings/termination_cleanup.h"

namespace kl720::platform {

namespace {

// The C library calls this on its own thread for Ctrl-C and Ctrl-Break in the console that
// started the program; a window ended from the task manager gets no signal at all.
extern "C" void onTermination(int signalNumber) {
    if (const char* path = markedPathNow()) {
        ::DeleteFileA(path);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

void removeMarkedFileOnTermination() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGBREAK}) {
        std::signal(signalNumber, onTermination);
    }
}

}  // namespace kl720::platform
