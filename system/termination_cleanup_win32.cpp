#include <windows.h>

#include <csignal>

#include "system/termination_cleanup.h"

namespace kl720::platform {

namespace {

// The marked path, a UTF-8 text, removed through the "W" call; without memory from the heap, as
// the program is ending. A name that is no UTF-8 is in the system's code page.
void removeFile(const char* path) {
    wchar_t wide[4096];
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 4096) > 0 ||
        ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 4096) > 0) {
        ::DeleteFileW(wide);
    }
}

// The C library calls this on its own thread for Ctrl-C and Ctrl-Break in the console that
// started the program; a window ended from the task manager gets no signal at all.
extern "C" void onTermination(int signalNumber) {
    forEachMarkedPath(removeFile);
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
