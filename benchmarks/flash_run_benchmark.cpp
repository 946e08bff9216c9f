// flash_run_benchmark [runs] [full-flash-runs]: a whole "Fabrication" run of the generated
// application file at 115200 bit/s against the simulated instrument, next to its lower bound, as
// a whole and phase by phase: the wire time of the bytes the run waits for, the pauses the
// protocol requires where they cannot overlap the wire, and the instrument's own time before its
// answers (the erase of each sector, as the simulator is set to take it). Then the same run
// through the flash terminal's window and through the console program "kl720 flash", turn about
// with the headless one, and the headless run behind a USB adapter's latency. Last, an
// application that fills the whole 1 MiB flash (65,536 frames, about 2.5 minutes a run), through
// the console program and headless, against its own bound.
//
// Each run's wall time comes with the processor time over it: the whole benchmark process's for
// the headless and window runs (the simulated instrument included), the console program's own
// for its runs, which should stay within 15 % of the wall time however long the run waits on the
// line. Each series gives its median of `runs` runs (3 unless given); the full flash's of
// `full-flash-runs` (1 unless given, 0 leaves it out). KL720_CONSOLE=path names the console
// program when it is not console/kl720 of this build; without it that series is left out.
// KL720_WINE_CONSOLE=path adds the series of a program that runs the Windows build with kl720's
// command line (scripts/bench-windows-console.sh sets it).
// FLASH_RUN_TRACE=path keeps the simulator's wire trace of the last headless run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/console_flash_runs.h"
#include "benchmarks/large_application.h"
#include "benchmarks/median.h"
#include "benchmarks/run_cost.h"
#include "doubles/counting_boxes.h"
#include "flashloader/flash_run.h"
#include "line_setup/line_settings.h"
#include "link/hex_record_reader.h"
#include "link/record_frame.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"

#ifdef KL720_BENCH_WINDOW
#include "benchmarks/flash_window_runs.h"
#endif

namespace {

using namespace kl720;
using bench::CostMeter;
using bench::median;
using bench::RunCost;
using Clock = std::chrono::steady_clock;

constexpr unsigned kBitsPerSecond = 115200;
constexpr double kBitsPerByte = 11.0;  // start bit, 8 data bits, two stop bits
// The console program waits on the line, not on a core: what it may spend of the wall time.
constexpr double kConsoleCpuShareBound = 0.15;
constexpr double kWindowCpuShareBound = 0.50;

// Shows nothing; keeps the time of each status change so that the phases can be told apart.
class TimingPanel : public FlashPanel {
  public:
    void showBootStatus(std::string_view text, Colour) override { mark(text); }
    void showTransferStatus(std::string_view text, Colour) override { mark(text); }
    void showGauge(Gauge, int) override {}
    void setPortSelectorEnabled(bool) override {}
    void setSpeedSelectorEnabled(bool enabled) override { mark(enabled ? "end" : "start"); }
    void showAddress(std::string_view) override {}
    void showSectorState(int, std::string_view, Colour) override {}
    void showRowColour(int, Colour) override {}
    bool sectorSelected(int) override { return true; }

    std::vector<std::pair<std::string, Clock::time_point>> marks;

  private:
    void mark(std::string_view text) { marks.emplace_back(std::string(text), Clock::now()); }
};

// What streaming one file puts on the wire, with every record sent.
struct FileTraffic {
    std::size_t frames = 0;
    std::size_t frameBytes = 0;
    std::size_t pageRecords = 0;
    std::size_t endRecords = 0;
    std::vector<std::size_t> frameSizes;  // in the order sent
};

FileTraffic trafficOf(const std::string& path) {
    FileSnapshot file(path, kHexFileExtent);
    HexRecordReader reader([](std::uint32_t) {}, [] {});
    FileTraffic traffic;
    reader.start(file);
    RecordFrame frame;
    while (!reader.atEnd()) {
        if (reader.readRecord(frame) == RecordOutcome::Record) {
            ++traffic.frames;
            traffic.frameBytes += frame.sendCount;
            traffic.frameSizes.push_back(frame.sendCount);
            traffic.pageRecords += frame.recordType == kExtendedSegmentRecord ||
                                   frame.recordType == kExtendedLinearRecord;
            traffic.endRecords += frame.recordType == kEndOfFileRecord;
        }
        reader.skipToNextRecord();
    }
    return traffic;
}

double wireSeconds(std::size_t bytes) {
    return bytes * kBitsPerByte / kBitsPerSecond;
}

double msSeconds(double ms) {
    return ms / 1000.0;
}

// The least a run can take, phase by phase: the wire time of every byte it waits for, the pauses
// the protocol makes it take, and the time the instrument itself takes before an answer (the
// erase of each sector). A pause ends once more than its length has passed on the 1 ms tick, so
// that each may last up to 1 ms longer; the bound counts its length.
struct Floor {
    FileTraffic monitor;
    FileTraffic app;
    std::size_t toInstrument = 0;
    std::size_t fromInstrument = 0;
    double wire = 0;
    std::size_t pauseCount = 0;
    double pausesMs = 0;
    double instrumentMs = 0;
    // The 1 ms pause after each written frame runs while that frame and its reply are on the
    // wire, as far as they last.
    double overlappingMs = 0;
    // The application's end-of-file frame gets no reply: the run ends without waiting for its
    // byte to leave.
    double unwaitedWire = 0;

    struct Phase {
        const char* name;
        double seconds;
    };
    std::vector<Phase> phases;

    double seconds() const {
        double total = 0;
        for (const Phase& phase : phases) {
            total += phase.seconds;
        }
        return total;
    }
};

Floor floorOf(const std::string& stage3, const std::string& application,
              const sim::InstrumentConfig& config) {
    Floor f;
    f.monitor = trafficOf(stage3);
    f.app = trafficOf(application);
    // Every application record falls into the flash, so "Fabrication" sends them all.
    f.toInstrument = 1 + 32 + 172 + f.monitor.frameBytes + 1 + 19 + f.app.frameBytes;
    const std::size_t writeReplies = f.app.frames - f.app.endRecords;
    f.fromInstrument = 3 + f.monitor.frames + 19 + 1 + 19 + writeReplies;
    f.wire = wireSeconds(f.toInstrument) + wireSeconds(f.fromInstrument);
    f.unwaitedWire = wireSeconds(f.app.endRecords);

    // Handshake: 50 ms before the drain and one read time-out of silence to end it; the zero byte
    // and D5h; 1 ms, the stage-1 image and 22h; 1 ms, the stage-2 image and 55h.
    const double handshakePausesMs = 50 + 40 + 1 + 1;
    f.phases.push_back(
        {"handshake", wireSeconds(1 + 1 + 32 + 1 + 172 + 1) + msSeconds(handshakePausesMs)});
    // Monitor loading: 1 ms before each frame, 200 ms more before a page frame; each frame and
    // its reply.
    const double monitorPausesMs =
        static_cast<double>(f.monitor.frames) + 200.0 * static_cast<double>(f.monitor.pageRecords);
    f.phases.push_back({"monitor loading", wireSeconds(f.monitor.frameBytes + f.monitor.frames) +
                                               msSeconds(monitorPausesMs)});
    // The 19 protection bytes; 1 ms, the unprotect command and its answer.
    f.phases.push_back({"protection and unprotect", wireSeconds(19 + 1 + 1) + msSeconds(1)});
    // 1 ms before each erase command, 500 ms before sector 11's; each command, the erase and the
    // answer; 1 ms before the write begins.
    f.instrumentMs = 18.0 * config.eraseMs + config.eraseMsSector11;
    const double erasePausesMs = 18 + 500 + 1;
    f.phases.push_back({"erase", wireSeconds(19 + 19) + msSeconds(erasePausesMs + f.instrumentMs)});
    // Write: 300 ms before each page frame; each frame and its reply, or the 1 ms pause that
    // follows the frame when that is longer; the end-of-file frame's byte is not waited for.
    double writeSeconds = msSeconds(300.0 * static_cast<double>(f.app.pageRecords));
    double writePausesMs = 300.0 * static_cast<double>(f.app.pageRecords);
    for (std::size_t i = 0; i < f.app.frameSizes.size(); ++i) {
        if (i + 1 == f.app.frameSizes.size() && f.app.endRecords != 0) {
            continue;  // the end-of-file frame, last in the file
        }
        const double exchange = wireSeconds(f.app.frameSizes[i] + 1);
        writeSeconds += std::max(exchange, msSeconds(1));
        writePausesMs += 1;
        f.overlappingMs += std::min(exchange * 1000.0, 1.0);
    }
    f.phases.push_back({"write", writeSeconds});

    f.pausesMs = handshakePausesMs + monitorPausesMs + 1 + erasePausesMs + writePausesMs;
    // Every pause but the drain's silence, which is a read time-out rather than a pause on the
    // tick.
    f.pauseCount = 3 + f.monitor.frames + f.monitor.pageRecords + 1 + 18 + 1 + 1 + writeReplies +
                   f.app.pageRecords;
    return f;
}

void printFloor(const Floor& f, const char* fileName, const sim::InstrumentConfig& config) {
    std::printf("Fabrication run of %s at %u bit/s against the simulator\n", fileName,
                kBitsPerSecond);
    std::printf(
        "  monitor file: %zu frames (%zu page records), application: %zu frames (%zu page "
        "records)\n",
        f.monitor.frames, f.monitor.pageRecords, f.app.frames, f.app.pageRecords);
    std::printf("  wire: %zu bytes to the instrument, %zu back: %.3f s\n", f.toInstrument,
                f.fromInstrument, f.wire);
    std::printf(
        "  pauses the protocol requires: %.3f s (%zu pauses, each up to 1 ms longer on the "
        "tick: up to %.3f s)\n",
        msSeconds(f.pausesMs), f.pauseCount,
        msSeconds(f.pausesMs + static_cast<double>(f.pauseCount)));
    std::printf(
        "  the instrument's own time before its answers (the simulated erase: %u ms per sector, "
        "%u ms for sector 11): %.3f s\n",
        config.eraseMs, config.eraseMsSector11, msSeconds(f.instrumentMs));
    std::printf(
        "  wire + pauses + the instrument's time: %.3f s; %.3f s of the pauses (the 1 ms after "
        "each written frame) overlap that frame's and its reply's wire time, and the run does not "
        "wait for its last byte (%.4f s) to leave: bound %.3f s\n",
        f.wire + msSeconds(f.pausesMs + f.instrumentMs), msSeconds(f.overlappingMs), f.unwaitedWire,
        f.seconds());
    std::printf("  bound by phase:");
    for (const Floor::Phase& phase : f.phases) {
        std::printf(" %s %.3f s", phase.name, phase.seconds);
    }
    std::printf("\n");
}

void printCost(const RunCost& cost) {
    std::printf("%.3f s, processor %.3f s (%.0f %%)", cost.wallSeconds, cost.cpuSeconds,
                cost.cpuShare() * 100.0);
}

// The phases of a headless run, from the status changes it showed.
void printPhases(const TimingPanel& panel, Clock::time_point start) {
    const std::pair<const char*, const char*> phases[] = {
        {"handshake", " Phase 3: envoi du fichier "},
        {"monitor loading", " Opération terminée "},
        {"protection and unprotect", " Effacement en cours "},
        {"erase", " Ecriture en cours "},
        {"write", " Ecriture terminée "},
    };
    Clock::time_point from = start;
    for (const auto& [name, endMark] : phases) {
        for (const auto& [text, when] : panel.marks) {
            if (text == endMark) {
                std::printf(" %s %.3f s", name, std::chrono::duration<double>(when - from).count());
                from = when;
            }
        }
    }
}

// One run with the port opened and set as the window would; nothing when it did not complete.
std::optional<RunCost> headlessRun(const std::string& folder, const sim::InstrumentConfig& config,
                                   const std::string& stage3, const std::string& application,
                                   bool showPhases) {
    sim::Instrument instrument(config);
    instrument.linkAsPort(folder, 1);
    instrument.start();
    SystemTick ticks;
    test::CountingBoxes boxes("box");
    TimingPanel panel;
    ProgressPair progress(panel);
    ProtectionTable table{};
    const auto ownedPort = makeSystemSerialPort(ticks, folder);
    SerialPort& port = *ownedPort;
    port.open(1);
    configureLine(port, kBitsPerSecond);
    FlashRun run{port, panel, boxes, progress, table, stage3, application};

    const CostMeter meter;
    runFlashProgramming(run);
    const RunCost cost = meter.cost();
    // A simulator that the machine starves for more than one read time-out misses a frame reply;
    // such a run says nothing about the run's own speed.
    if (boxes.shown != 0 || !instrument.violations().empty()) {
        std::printf("did not complete (%.3f s)", cost.wallSeconds);
        return std::nullopt;
    }
    printCost(cost);
    if (showPhases) {
        std::printf(":");
        printPhases(panel, meter.started());
    }
    return cost;
}

// The completed runs of one kind.
struct Series {
    explicit Series(std::string seriesName) : name(std::move(seriesName)) {}

    std::string name;
    std::vector<RunCost> costs;
    int failed = 0;

    void take(const std::optional<RunCost>& cost) {
        std::printf("\n");
        if (cost) {
            costs.push_back(*cost);
        } else {
            ++failed;
        }
    }

    double medianSeconds() const {
        std::vector<double> walls;
        for (const RunCost& cost : costs) {
            walls.push_back(cost.wallSeconds);
        }
        return median(walls);
    }

    // Processor time over wall time, all completed runs together.
    double cpuShare() const {
        double cpu = 0;
        double wall = 0;
        for (const RunCost& cost : costs) {
            cpu += cost.cpuSeconds;
            wall += cost.wallSeconds;
        }
        return wall > 0 ? cpu / wall : 0;
    }

    // False when no run completed.
    bool summarize(double floorSeconds, std::optional<double> cpuShareBound = std::nullopt) const {
        if (costs.empty()) {
            std::printf("  %s: no run completed\n", name.c_str());
            return false;
        }
        const double seconds = medianSeconds();
        std::printf(
            "  %s: median of %zu completed runs (%d did not complete): %.3f s, %.3f x the bound "
            "(%+.3f s); processor %.0f %% of the wall time",
            name.c_str(), costs.size(), failed, seconds, seconds / floorSeconds,
            seconds - floorSeconds, cpuShare() * 100.0);
        if (cpuShareBound) {
            std::printf(" (bound %.0f %%)", *cpuShareBound * 100.0);
        }
        std::printf("\n");
        return true;
    }
};

// How long a console run may go on before it is taken for hung.
double consoleLimitSeconds(const Floor& floor) {
    return 3.0 * floor.seconds() + 30.0;
}

// One console run, printed as the others; nothing when it did not complete.
std::optional<RunCost> printedConsoleRun(const std::string& program, const std::string& folder,
                                         const sim::InstrumentConfig& config,
                                         const std::string& application, const Floor& floor) {
    std::fflush(stdout);  // a long run: what it is comes first
    const auto cost = bench::consoleFlashRun(program, folder, config, application, kBitsPerSecond,
                                             consoleLimitSeconds(floor));
    if (cost) {
        printCost(*cost);
    } else {
        std::printf("did not complete");
    }
    return cost;
}

// A series' runs each against the headless run of the same round, so that a change in the
// machine's load between rounds weighs less.
void printPairedRatio(const Series& series, const std::vector<double>& ratios,
                      double cpuShareBound) {
    if (ratios.empty()) {
        return;
    }
    std::printf(
        "  %s / headless: %.3f, median of %zu runs each against the headless run of its round "
        "(bound 1.02); %s processor share %.0f %% (bound %.0f %%)\n",
        series.name.c_str(), median(ratios), ratios.size(), series.name.c_str(),
        series.cpuShare() * 100.0, cpuShareBound * 100.0);
}

// The runs of one console program, each also against the headless run of its round.
struct ConsoleSeries {
    ConsoleSeries(const bench::ConsoleProgram& console, const std::string& suffix)
        : program(console), series(console.name + suffix) {}

    std::optional<RunCost> run(const std::string& round, const std::string& folder,
                               const sim::InstrumentConfig& config, const std::string& application,
                               const Floor& floor) {
        std::printf("  %s run %s: ", program.name.c_str(), round.c_str());
        const auto cost = printedConsoleRun(*program.path, folder, config, application, floor);
        series.take(cost);
        return cost;
    }

    void pair(const std::optional<RunCost>& own, const std::optional<RunCost>& headless) {
        if (own && headless) {
            ratios.push_back(own->wallSeconds / headless->wallSeconds);
        }
    }

    void summarize(double floorSeconds) const {
        if (series.summarize(floorSeconds, kConsoleCpuShareBound)) {
            printPairedRatio(series, ratios, kConsoleCpuShareBound);
        }
    }

    bench::ConsoleProgram program;
    Series series;
    std::vector<double> ratios;
};

// One series for each console program that is there.
std::vector<ConsoleSeries> consoleSeries(const std::vector<bench::ConsoleProgram>& programs,
                                         const std::string& suffix) {
    std::vector<ConsoleSeries> all;
    for (const bench::ConsoleProgram& program : programs) {
        if (program.path) {
            all.emplace_back(program, suffix);
        }
    }
    return all;
}

// The console programs and the headless run, turn about, writing an application that fills the
// whole flash; its bound as the sample application's.
void fullFlashSeries(int runs, const std::vector<bench::ConsoleProgram>& consoles,
                     const std::string& folder, const std::string& stage3,
                     const sim::InstrumentConfig& config) {
    const std::string application = folder + "/full_flash.h86";
    bench::writeFullFlashApplication(application);
    const Floor floor = floorOf(stage3, application, config);
    printFloor(floor, "the full 1 MiB application", config);

    std::vector<ConsoleSeries> consoleRuns = consoleSeries(consoles, ", 1 MiB");
    Series headless("headless, 1 MiB");
    for (int i = 0; i < runs; ++i) {
        const std::string round = std::to_string(i + 1) + " of 1 MiB";
        std::vector<std::optional<RunCost>> consoleCosts;
        for (ConsoleSeries& console : consoleRuns) {
            consoleCosts.push_back(console.run(round, folder, config, application, floor));
        }
        std::printf("  headless run %s: ", round.c_str());
        const auto headlessCost = headlessRun(folder, config, stage3, application, true);
        headless.take(headlessCost);
        for (std::size_t c = 0; c < consoleRuns.size(); ++c) {
            consoleRuns[c].pair(consoleCosts[c], headlessCost);
        }
    }
    headless.summarize(floor.seconds());
    for (const ConsoleSeries& console : consoleRuns) {
        console.summarize(floor.seconds());
    }
}

// The folder the runs work in, with the simulator's sample files written into it.
std::string preparedFolder() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "flash_run_benchmark").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sim::writeSampleFiles(folder);
    return folder;
}

void reportMissingConsoles(const std::vector<bench::ConsoleProgram>& consoles) {
    for (const bench::ConsoleProgram& console : consoles) {
        if (!console.path) {
            std::printf("  %s: not there (%s); its series left out\n", console.name.c_str(),
                        console.whenMissing.c_str());
        }
    }
}

// The sample application's runs: headless, through the window when it is built, and through each
// console program, turn about, each against the headless run of its round.
class SampleSeries {
  public:
    SampleSeries(const std::vector<bench::ConsoleProgram>& consoles, const std::string& folder,
                 const std::string& stage3, const std::string& application,
                 const sim::InstrumentConfig& config, const Floor& floor, int argc, char** argv)
        : folder_(folder),
          stage3_(stage3),
          application_(application),
          config_(config),
          floor_(floor),
          consoleRuns_(consoleSeries(consoles, ""))
#ifdef KL720_BENCH_WINDOW
          ,
          windowRuns_(argc, argv)
#endif
    {
        (void)argc;
        (void)argv;
    }

    void runRound(int round) {
        sim::InstrumentConfig traced = config_;
        if (const char* trace = std::getenv("FLASH_RUN_TRACE")) {
            traced.tracePath = trace;  // the simulator's wire trace, to see where the time goes
        }
        std::printf("  headless run %d: ", round);
        const auto headlessCost = headlessRun(folder_, traced, stage3_, application_, true);
        headless_.take(headlessCost);
        runWindow(round, headlessCost);
        for (ConsoleSeries& console : consoleRuns_) {
            console.pair(console.run(std::to_string(round), folder_, config_, application_, floor_),
                         headlessCost);
        }
    }

    // Whether the headless runs completed.
    bool summarize() const {
        const bool completed = headless_.summarize(floor_.seconds());
#ifdef KL720_BENCH_WINDOW
        if (window_.summarize(floor_.seconds())) {
            printPairedRatio(window_, windowRatios_, kWindowCpuShareBound);
        }
#else
        std::printf("  window: not built\n");
#endif
        for (const ConsoleSeries& console : consoleRuns_) {
            console.summarize(floor_.seconds());
        }
        return completed;
    }

    std::string stage3() const {
        return folder_ + "/bootstra.h86";
    }
    std::string application() const {
        return folder_ + "/KL760.h86";
    }

  private:
    void runWindow(int round, const std::optional<RunCost>& headlessCost) {
#ifdef KL720_BENCH_WINDOW
        std::printf("  window run %d: ", round);
        const auto windowCost = windowRuns_.run(folder_, config_);
        if (windowCost) {
            printCost(*windowCost);
        } else {
            std::printf("did not complete");
        }
        window_.take(windowCost);
        if (headlessCost && windowCost) {
            windowRatios_.push_back(windowCost->wallSeconds / headlessCost->wallSeconds);
        }
#else
        (void)round;
        (void)headlessCost;
#endif
    }

    const std::string folder_;
    const std::string stage3_;
    const std::string application_;
    const sim::InstrumentConfig config_;
    const Floor floor_;
    Series headless_{"headless"};
    std::vector<ConsoleSeries> consoleRuns_;
#ifdef KL720_BENCH_WINDOW
    bench::FlashWindowRuns windowRuns_;
    Series window_{"window"};
    std::vector<double> windowRatios_;
#endif
};

// A USB serial adapter between the instrument and the PC hands the instrument's bytes over on a
// grid: 16 ms on common adapters, 1 ms once set to low latency.
std::vector<Series> adapterLatencySeries(int runs, const std::string& folder,
                                         const sim::InstrumentConfig& config,
                                         const std::string& stage3,
                                         const std::string& application) {
    std::vector<Series> latencies;
    for (const unsigned latencyMs : {16u, 1u}) {
        sim::InstrumentConfig behindAdapter = config;
        behindAdapter.adapterLatencyMs = latencyMs;
        latencies.emplace_back(latencyMs == 16 ? "headless, adapter latency 16 ms"
                                               : "headless, adapter latency 1 ms");
        for (int i = 0; i < runs; ++i) {
            std::printf("  headless run %d behind a %u ms adapter: ", i + 1, latencyMs);
            latencies.back().take(headlessRun(folder, behindAdapter, stage3, application, false));
        }
    }
    return latencies;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int fullFlashRuns = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1;
    const std::vector<bench::ConsoleProgram> consoles = bench::consolePrograms();
    const std::string folder = preparedFolder();
    sim::InstrumentConfig config;
    config.flashImagePath = folder + "/flash.bin";
    config.paceAtLineRate = true;

    const std::string stage3 = folder + "/bootstra.h86";
    const std::string application = folder + "/KL760.h86";
    const Floor floor = floorOf(stage3, application, config);
    printFloor(floor, "KL760.h86", config);
    reportMissingConsoles(consoles);

    SampleSeries sample(consoles, folder, stage3, application, config, floor, argc, argv);
    for (int i = 0; i < runs; ++i) {
        sample.runRound(i + 1);
    }
    const std::vector<Series> latencies =
        adapterLatencySeries(runs, folder, config, stage3, application);

    const bool completed = sample.summarize();
    for (const Series& series : latencies) {
        series.summarize(floor.seconds());
    }
    if (fullFlashRuns > 0) {
        fullFlashSeries(fullFlashRuns, consoles, folder, stage3, config);
    }
    std::filesystem::remove_all(folder);
    return completed ? 0 : 1;
}
