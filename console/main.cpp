#include <iostream>

#include "console/console_program.h"
#include "console/process/platform_console.h"
#include "system/standard_streams.h"

int main(int argc, char** argv) {
    // Before any file or the port is opened: neither may take a standard stream's number.
    kl720::platform::keepStandardStreamsOpen();
    // Then at once, so that no Ctrl-C can end the process half way through a run.
    const std::atomic<bool>& interrupted = kl720::watchForInterruption();
    kl720::keepRunningWithoutReader();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const kl720::ConsoleStreams streams{std::cout, std::cerr, std::cin,
                                        kl720::standardOutputIsTerminal(),
                                        kl720::standardInputIsTerminal()};
    return kl720::runConsoleProgram(arguments, streams, interrupted);
}
