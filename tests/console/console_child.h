#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kl720::test {

// What a script sees of one kl720 run.
struct ConsoleResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// The kl720 program run as a child process in a working folder, as a script or a person runs it.
// Its standard error is a pipe; its standard input and output are pipes, or a pseudo-terminal
// that is its controlling terminal (what a person at a terminal has).
class ConsoleChild {
  public:
    enum class Input { Pipes, Terminal };

    // `launcher`: a program and its arguments that start kl720 in their turn (another account's
    // rights through setpriv), given before kl720's path; none starts it directly.
    ConsoleChild(const std::string& folder, const std::vector<std::string>& arguments,
                 Input input = Input::Pipes, const std::vector<std::string>& launcher = {});
    ~ConsoleChild();
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    // Types `text` on its standard input (closed after it when it is a pipe).
    void type(std::string_view text);
    // Reads its standard output until it holds `text`; false after `timeoutMs`.
    bool waitForOutput(std::string_view text, int timeoutMs);
    void signal(int signalNumber);
    // Reads everything up to its end and its status; a child still running after `timeoutMs` is
    // killed and reported with status -1.
    ConsoleResult finish(int timeoutMs = 60000);

  private:
    // Moves what is readable now into the outputs; false once both streams have ended.
    bool pump(int timeoutMs);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    ConsoleResult result_;
};

// Runs kl720 with `arguments` in `folder`, standard input and output on pipes, nothing typed.
ConsoleResult runConsole(const std::string& folder, const std::vector<std::string>& arguments);

}  // namespace kl720::test
