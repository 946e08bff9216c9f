#include "console/process/platform_console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace kl720 {

namespace {

// Set from the signal handler: a lock-free atomic is safe to store there.
std::atomic<bool> interruption{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    // The second one goes to the system's own handler, which ends the process.
    return interruption.exchange(true) ? FALSE : TRUE;
}
#else
void onInterruption(int) {
    interruption.store(true);
}
#endif

}  // namespace

#ifdef _WIN32

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

// A console that draws lines in place: it takes the terminal's control sequences once asked to.
// A console that cannot (before Windows 10), and the NUL device, which _isatty also reports as a
// character device, get plain lines.
bool standardOutputIsTerminal() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

const std::atomic<bool>& watchForInterruption() {
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    return interruption;
}

void keepRunningWithoutReader() {
    // Windows raises no signal for a closed pipe: the write fails and the run goes on.
}

#else

bool standardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

const std::atomic<bool>& watchForInterruption() {
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting on standard input returns at once. SA_RESETHAND: a
    // second Ctrl-C ends the process the usual way, should the first one not be enough.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return interruption;
}

void keepRunningWithoutReader() {
    ::signal(SIGPIPE, SIG_IGN);
}

#endif

}  // namespace kl720
