// kl720sim: the virtual KL720 for a person at the command line, one instrument or a bench of them.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>

#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "simulator/program/bench.h"
#include "simulator/program/kl720sim_command_line.h"

namespace {

using kl720::sim::Bench;
using kl720::sim::Instrument;
using kl720::sim::InstrumentConfig;
using kl720::sim::SimulatorOptions;

int writeSamples(const SimulatorOptions& options) {
    kl720::sim::writeSampleFiles(options.folder);
    std::string dataFiles;
    for (const InstrumentConfig& config : options.instruments) {
        kl720::sim::writeSampleDataFile(config.dataPath);
        dataFiles += (dataFiles.empty() ? "" : ", ") + config.dataPath;
    }
    std::cout << "Wrote bootstra.h86, Sauv_720.h86 and KL760.h86 into " << options.folder
              << (options.instruments.size() == 1 ? " and the data file " : " and the data files ")
              << dataFiles << ".\n";
    return 0;
}

// Blocked before the instruments start their threads, which inherit the mask: the signals are
// taken by this thread alone, with sigtimedwait in serveUntilEnd.
sigset_t takeSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// What starts each line about one instrument of a bench; nothing for a lone instrument, whose
// lines stay as they always were.
std::string prefixOf(const Bench& bench, std::size_t index) {
    return bench.size() == 1 ? "" : "COM" + std::to_string(bench.portOf(index)) + ": ";
}

void announceOne(const Bench& bench, std::size_t index, const SimulatorOptions& options) {
    const InstrumentConfig& config = options.instruments[index];
    std::cout << "KL720 simulator on " << bench.instrument(index).devicePath() << ", linked as "
              << options.folder << "/COM" << bench.portOf(index) << "; flash image "
              << config.flashImagePath << ", data " << config.dataPath
              << (config.paceAtLineRate ? "" : "; no pacing")
              << (config.adapterLatencyMs == 0
                      ? ""
                      : "; adapter latency " + std::to_string(config.adapterLatencyMs) + " ms")
              << (config.guardPauses ? "" : "; pauses not guarded")
              << (config.autoPowerCycle ? "; automatic power cycle" : "") << ".\n";
}

// The device paths first, one a line in port order, since scripts read them; then a line about
// each instrument and the remarks for all.
void announce(const Bench& bench, const SimulatorOptions& options) {
    for (std::size_t index = 0; index < bench.size(); ++index) {
        std::cout << bench.instrument(index).devicePath() << '\n';
    }
    std::cout.flush();
    for (std::size_t index = 0; index < bench.size(); ++index) {
        announceOne(bench, index, options);
    }
    std::cout << "Waiting in bootstrap mode. Ctrl-C ends; SIGUSR1 cycles the power." << std::endl;
}

// What has been shown of one instrument so far.
struct Shown {
    Instrument::Phase phase = Instrument::Phase::RomLoader;
    std::size_t violations = 0;
};

void showChanges(const Bench& bench, std::vector<Shown>& shown) {
    for (std::size_t index = 0; index < bench.size(); ++index) {
        const Instrument& instrument = bench.instrument(index);
        const Instrument::Phase phase = instrument.phase();
        if (phase != shown[index].phase) {
            shown[index].phase = phase;
            std::cout << prefixOf(bench, index) << "Instrument: " << kl720::sim::phaseName(phase)
                      << std::endl;
        }
        const std::vector<std::string> violations = instrument.violations();
        for (; shown[index].violations < violations.size(); ++shown[index].violations) {
            std::cout << prefixOf(bench, index)
                      << "VIOLATION: " << violations[shown[index].violations] << std::endl;
        }
    }
}

// Cycles the power on SIGUSR1 and shows each new phase and violation, until SIGINT, SIGTERM or
// the end of the time given.
void serveUntilEnd(Bench& bench, const SimulatorOptions& options, const sigset_t& signals) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.exitAfterSeconds);
    std::vector<Shown> shown(bench.size());
    for (std::size_t index = 0; index < bench.size(); ++index) {
        shown[index].phase = bench.instrument(index).phase();
    }
    while (true) {
        if (options.exitAfterSeconds != 0 && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        const timespec pollTime{0, 200'000'000};
        const int signal = sigtimedwait(&signals, nullptr, &pollTime);
        if (signal == SIGINT || signal == SIGTERM) {
            break;
        }
        if (signal == SIGUSR1) {
            bench.powerCycle();
            std::cout << (bench.size() == 1 ? "Power cycled: back to the ROM loader."
                                            : "Power cycled: every instrument back to the ROM "
                                              "loader.")
                      << std::endl;
        }
        showChanges(bench, shown);
    }
}

// The exit status: 1 when any instrument had a violation.
int summarise(const Bench& bench) {
    std::vector<std::string> violations;
    for (std::size_t index = 0; index < bench.size(); ++index) {
        for (const std::string& text : bench.instrument(index).violations()) {
            violations.push_back(prefixOf(bench, index) + text);
        }
    }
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

int runBench(const SimulatorOptions& options) {
    const sigset_t signals = takeSignals();
    // The links go with the bench, however this function is left.
    Bench bench(options.folder, options.portNumber, options.instruments);
    bench.start();
    announce(bench, options);
    serveUntilEnd(bench, options, signals);
    bench.stop();
    return summarise(bench);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const SimulatorOptions options =
            kl720::sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.showHelp) {
            std::cout << kl720::sim::helpText();
            return 0;
        }
        if (options.writeSamples) {
            return writeSamples(options);
        }
        return runBench(options);
    } catch (const std::exception& failure) {
        std::cerr << "kl720sim: " << failure.what() << '\n';
        return 2;
    }
}
