// kl720sim: the virtual KL720 for a person at the command line.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>

#include "simulator/command_line.h"
#include "simulator/instrument.h"
#include "simulator/pseudo_terminal.h"
#include "simulator/sample_files.h"

namespace {

using kl720::sim::Instrument;

// Errors leave as exceptions, which main turns into exit status 2, so a return means that both
// steps went through.
int writeSamples(const kl720::sim::SimulatorOptions& options) {
    kl720::sim::writeSampleFiles(options.folder);
    kl720::sim::writeSampleDataFile(options.config.dataPath);
    std::cout << "Wrote bootstra.h86, Sauv_720.h86 and KL760.h86 into " << options.folder
              << " and the data file " << options.config.dataPath << ".\n";
    return 0;
}

// Blocked before the instrument starts its threads, which inherit the mask: the signals are taken
// by this thread alone, with sigtimedwait in serveUntilEnd.
sigset_t takeSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Left unblocked, SIGUSR1 would by default end the process instead of waiting to be collected.
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

void announce(const Instrument& instrument, const kl720::sim::SimulatorOptions& options) {
    // The bare device path comes first on a line of its own and is flushed at once, so a program
    // reading the output can take it without parsing the sentence that follows.
    std::cout << instrument.devicePath() << std::endl;
    std::cout << "KL720 simulator on " << instrument.devicePath() << ", linked as "
              << options.folder << "/COM" << options.portNumber << "; flash image "
              << options.config.flashImagePath << ", data " << options.config.dataPath
              << (options.config.paceAtLineRate ? "" : "; no pacing")
              << (options.config.adapterLatencyMs == 0
                      ? ""
                      : "; adapter latency " + std::to_string(options.config.adapterLatencyMs) +
                            " ms")
              << (options.config.guardPauses ? "" : "; pauses not guarded")
              << (options.config.autoPowerCycle ? "; automatic power cycle" : "") << ".\n"
              << "Waiting in bootstrap mode. Ctrl-C ends; SIGUSR1 cycles the power." << std::endl;
}

// Cycles the power on SIGUSR1 and shows each new phase and violation, until SIGINT, SIGTERM or
// the end of the time given.
void serveUntilEnd(Instrument& instrument, const kl720::sim::SimulatorOptions& options,
                   const sigset_t& signals) {
    // The steady clock keeps the limit right when the system time is changed. With
    // exitAfterSeconds at 0 the deadline is already past, which is why the loop tests for 0 first.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.exitAfterSeconds);
    // Serves as an index into the list of violations, so it relies on that list only growing at
    // its end.
    std::size_t violationsShown = 0;
    // Starting from the present phase means that only later changes are printed.
    Instrument::Phase shownPhase = instrument.phase();
    while (true) {
        if (options.exitAfterSeconds != 0 && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // A signal ends the wait early; otherwise the loop turns about five times a second. A
        // phase that comes and goes between two turns is not shown, and the deadline can be
        // overrun by about one wait.
        const timespec pollTime{0, 200'000'000};
        // On a timeout the result is -1, which matches none of the signals below, so the turn goes
        // on to the phase and the violations.
        const int signal = sigtimedwait(&signals, nullptr, &pollTime);
        if (signal == SIGINT || signal == SIGTERM) {
            break;
        }
        if (signal == SIGUSR1) {
            instrument.powerCycle();
            std::cout << "Power cycled: back to the ROM loader." << std::endl;
        }
        // Also reached right after a power cycle, so a phase changed by it is reported in the same
        // turn.
        const Instrument::Phase phase = instrument.phase();
        if (phase != shownPhase) {
            shownPhase = phase;
            std::cout << "Instrument: " << kl720::sim::phaseName(phase) << std::endl;
        }
        // Works on a copy of the list, so the printing loop has a fixed end.
        const std::vector<std::string> violations = instrument.violations();
        for (; violationsShown < violations.size(); ++violationsShown) {
            std::cout << "VIOLATION: " << violations[violationsShown] << std::endl;
        }
    }
}

// The exit status: 1 when there was any violation.
int summarise(const std::vector<std::string>& violations) {
    // Repeats violations already printed while serving, and adds those that came after the last
    // poll.
    if (violations.empty()) {
        std::cout << "Summary: no violations." << std::endl;
        return 0;
    }
    std::cout << "Summary: " << violations.size()
              << (violations.size() == 1 ? " violation:" : " violations:") << '\n';
    for (const std::string& text : violations) {
        std::cout << "  - " << text << '\n';
    }
    std::cout.flush();
    return 1;
}

// Returns the exit status from summarise. The order matters: signals are blocked before the
// instrument exists, and the port is linked before the start and the announcement that names it.
int runInstrument(const kl720::sim::SimulatorOptions& options) {
    const sigset_t signals = takeSignals();
    // A file in the way of the link stops the simulator before it makes or opens anything.
    kl720::sim::checkReplaceableByLink(
        kl720::sim::portLinkPath(options.folder, options.portNumber));
    // The link goes with the instrument, however this function is left.
    Instrument instrument(options.config);
    instrument.linkAsPort(options.folder, options.portNumber);
    instrument.start();
    announce(instrument, options);
    serveUntilEnd(instrument, options, signals);
    // Stopped before the list is read for the last time, so that the summary also has what was
    // recorded up to the stop.
    instrument.stop();
    return summarise(instrument.violations());
}

}  // namespace

// Exit status 0 stands for help shown, samples written or a run without violations, 1 for a run
// with violations, and 2 for any standard exception, including one from parsing the command line.
int main(int argc, char** argv) {
    try {
        const kl720::sim::SimulatorOptions options =
            kl720::sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.showHelp) {
            std::cout << kl720::sim::helpText();
            return 0;
        }
        if (options.writeSamples) {
            return writeSamples(options);
        }
        return runInstrument(options);
    } catch (const std::exception& failure) {
        std::cerr << "kl720sim: " << failure.what() << '\n';
        return 2;
    }
}
