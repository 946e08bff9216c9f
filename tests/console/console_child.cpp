/*
 * Runs the console program in a child process, feeds its input and collects its output, its errors
 * and its exit status. The constructor connects pipes or a pseudo-terminal and forks; type writes
 * the input, and waitForOutput and finish both read through pump, which appends to result_. A
 * descriptor of -1 marks a closed stream and a pid_ of -1 a child already reaped, and the
 * destructor relies on both to clean up only what is left.
 */
#include "tests/console/console_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace kl720::test {

namespace {

// For the parent only: the child must not throw between fork and exec, so it reports its failures
// through _exit.
void check(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string(what) + " failed");
    }
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void becomeConsole(const std::string& folder, const std::vector<char*>& argv,
                                int input, int output, int errors, const char* terminalName) {
    if (terminalName != nullptr) {
        ::setsid();  // the terminal opened next becomes the controlling one
        const int terminal = ::open(terminalName, O_RDWR);
        if (terminal < 0) {
            ::_exit(126);
        }
        // Standard error keeps its pipe even with a terminal, so that it can be told apart from
        // the output.
        input = terminal;
        output = terminal;
    }
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    // Nothing of the test process (the simulator's line among others) reaches the program.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        ::close(fd);
    }
    // Comes before execv so that file names among the arguments resolve in the test's folder.
    if (::chdir(folder.c_str()) != 0) {
        ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

ConsoleChild::ConsoleChild(const std::string& folder, const std::vector<std::string>& arguments,
                           Input input, const std::vector<std::string>& launcher) {
    // The launcher's words come first, so that it starts the program; with none, argv[0] is the
    // program itself.
    std::vector<std::string> words(launcher);
    words.push_back(KL720_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must not change from here on. The list
    // is built before fork because allocating memory after it is not safe in a process with
    // threads.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int errorPipe[2];
    check(::pipe2(errorPipe, O_CLOEXEC) == 0, "pipe");
    int childInput = -1;
    int childOutput = -1;
    std::string terminalName;
    if (input == Input::Terminal) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "posix_openpt");
        terminalName = ::ptsname(master);
        input_ = master;
        // A second descriptor for the same terminal, so that input_ and output_ can each be closed
        // on their own.
        output_ = ::dup(master);
    } else {
        int inputPipe[2];
        int outputPipe[2];
        check(::pipe2(inputPipe, O_CLOEXEC) == 0 && ::pipe2(outputPipe, O_CLOEXEC) == 0, "pipe");
        childInput = inputPipe[0];
        input_ = inputPipe[1];
        childOutput = outputPipe[1];
        output_ = outputPipe[0];
    }
    errors_ = errorPipe[0];

    pid_ = ::fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        becomeConsole(folder, argv, childInput, childOutput, errorPipe[1],
                      terminalName.empty() ? nullptr : terminalName.c_str());
    }
    ::close(errorPipe[1]);
    // The parent must drop its copies of the child's ends: while it held a write end, reading
    // would never reach the end of the stream. With a terminal there are none to close.
    if (childInput >= 0) {
        ::close(childInput);
        ::close(childOutput);
    }
}

ConsoleChild::~ConsoleChild() {
    // Only a child that finish has not reaped is killed; after that its number could belong to
    // another process.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_, errors_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ConsoleChild::type(std::string_view text) {
    std::size_t done = 0;
    // write may take only part of the text, so the rest is offered again.
    while (done < text.size()) {
        const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        check(n > 0, "write to the program's input");
        done += static_cast<std::size_t>(n);
    }
    // With a pipe, the whole input therefore goes in one call, and an empty text simply closes it.
    if (!::isatty(input_)) {  // a pipe: the program then sees the end of its input
        ::close(input_);
        input_ = -1;
    }
}

bool ConsoleChild::pump(int timeoutMs) {
    int* streams[2] = {&output_, &errors_};
    std::string* targets[2] = {&result_.out, &result_.err};
    // poll skips negative descriptors, so a stream already closed can keep its place in the array.
    pollfd watched[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (::poll(watched, 2, timeoutMs) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                // The end of the stream; a terminal whose last user has gone reports EIO.
                ::close(*streams[i]);
                *streams[i] = -1;
            }
        }
    }
    return output_ >= 0 || errors_ >= 0;
}

// Searches everything received since the start, so text printed before the call counts too.
bool ConsoleChild::waitForOutput(std::string_view text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (result_.out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || (output_ < 0 && errors_ < 0)) {
            return false;
        }
        pump(20);
    }
    return true;
}

void ConsoleChild::signal(int signalNumber) {
    ::kill(pid_, signalNumber);
}

ConsoleResult ConsoleChild::finish(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool ended = false;
    // Reading goes on while waiting, since a program blocked on a full pipe would never end.
    while (!ended) {
        pump(20);
        const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
        ended = waited == pid_;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            result_.status = -1;
            return result_;
        }
    }
    pid_ = -1;
    // What the program wrote just before it ended.
    while (pump(100) && std::chrono::steady_clock::now() < deadline) {
    }
    // A death by signal is reported as a shell does: SIGINT, number 2, gives 130.
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
}

// The input is closed at once, so a program that asks a question reads the end of its input
// instead of waiting.
ConsoleResult runConsole(const std::string& folder, const std::vector<std::string>& arguments) {
    ConsoleChild child(folder, arguments);
    child.type("");
    return child.finish();
}

}  // namespace kl720::test
