// batch_benchmark [runs] [largest]: "kl720 flash --type fabrication" of the sample application at
// 115200 bit/s to a bench of 1, 2, 4, 8 ... up to `largest` (8 unless given, 16 at most)
// instruments at once, one kl720sim process playing the bench, each batch size `runs` times (3
// unless given). For each batch size it prints, beside their bounds:
// - the median wall time, and its ratio to one instrument's run (4 within 1.10, 8 within 1.20);
// - kl720's processor time per instrument, and that as a share of a core over the run (5 % at
//   most per instrument);
// - kl720's peak resident memory, and its growth per instrument over one instrument's run (less
//   than 2 MiB);
// - the simulator's share of a core: the bench it plays runs on the same machine.
// KL720_CONSOLE and KL720_SIMULATOR name the programs when they are not console/kl720 and
// simulator/kl720sim of this build.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks/child_run.h"
#include "benchmarks/console_flash_runs.h"
#include "benchmarks/median.h"
#include "benchmarks/simulator_process.h"
#include "simulator/memory/sample_files.h"

namespace {

using namespace kl720;
using bench::median;

constexpr double kCoreSharePerInstrumentBound = 0.05;
constexpr double kGrowthPerInstrumentBoundMiB = 2.0;
constexpr double kRunLimitSeconds = 120;

// The wall time a batch may take against one instrument's run; none below 4.
std::optional<double> wallRatioBound(int instruments) {
    if (instruments >= 8) {
        return 1.20;
    }
    if (instruments >= 4) {
        return 1.10;
    }
    return std::nullopt;
}

struct BatchRun {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double simulatorCpuSeconds = 0;
    double peakResidentMiB = 0;
};

std::optional<BatchRun> runBatch(const std::string& kl720, const std::string& simulator,
                                 const std::string& folder, int instruments) {
    bench::SimulatorProcess bench(simulator, folder, instruments);
    std::vector<std::string> argv{kl720,    "flash",  "--quiet",    "--speed",
                                  "115200", "--type", "fabrication"};
    for (int n = 1; n <= instruments; ++n) {
        argv.insert(argv.end(), {"--port", "COM" + std::to_string(n)});
    }
    argv.push_back("KL760.h86");
    const double simulatorStart = bench.cpuSeconds();
    const bench::ChildRun run =
        bench::runChild(argv, folder, folder + "/kl720_output.txt", kRunLimitSeconds);
    const double simulatorCpu = bench.cpuSeconds() - simulatorStart;
    const bool clean = bench.stop();
    if (run.status != 0 || !clean) {
        std::fprintf(stderr, "batch of %d: kl720 exit status %d, simulator %s; see %s and %s\n",
                     instruments, run.status, clean ? "clean" : "saw violations",
                     (folder + "/kl720_output.txt").c_str(), bench.logPath().c_str());
        return std::nullopt;
    }
    return BatchRun{run.cost.wallSeconds, run.cost.cpuSeconds, simulatorCpu,
                    static_cast<double>(run.peakResidentKiB) / 1024.0};
}

struct BatchFigures {
    int instruments = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double simulatorCpuSeconds = 0;
    double peakResidentMiB = 0;
};

std::optional<BatchFigures> measure(const std::string& kl720, const std::string& simulator,
                                    const std::string& folder, int instruments, int runs) {
    std::vector<double> walls;
    std::vector<double> cpus;
    std::vector<double> simulatorCpus;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        const auto run = runBatch(kl720, simulator, folder, instruments);
        if (!run) {
            return std::nullopt;
        }
        std::printf("  %2d instruments, run %d: %.3f s, kl720 %.2f s of processor, %.1f MiB\n",
                    instruments, i + 1, run->wallSeconds, run->cpuSeconds, run->peakResidentMiB);
        walls.push_back(run->wallSeconds);
        cpus.push_back(run->cpuSeconds);
        simulatorCpus.push_back(run->simulatorCpuSeconds / run->wallSeconds);
        peak = std::max(peak, run->peakResidentMiB);
    }
    return BatchFigures{instruments, median(walls), median(cpus), median(simulatorCpus), peak};
}

const char* verdict(bool within) {
    return within ? "within" : "OVER";
}

void printTable(const std::vector<BatchFigures>& batches) {
    const BatchFigures& one = batches.front();
    std::printf("\n%-6s %9s %7s %11s %12s %10s %11s %10s %11s %10s\n", "batch", "wall", "vs one",
                "bound", "cpu/instr.", "core/instr.", "bound 5 %", "resident", "growth/in.",
                "simulator");
    for (const BatchFigures& batch : batches) {
        const double ratio = batch.wallSeconds / one.wallSeconds;
        const std::optional<double> ratioBound = wallRatioBound(batch.instruments);
        const double cpuPerInstrument = batch.cpuSeconds / batch.instruments;
        const double share = cpuPerInstrument / batch.wallSeconds;
        char ratioText[32] = "-";
        if (ratioBound) {
            std::snprintf(ratioText, sizeof ratioText, "%.2f %s", *ratioBound,
                          verdict(ratio <= *ratioBound));
        }
        char growthText[32] = "-";
        if (batch.instruments > 1) {
            const double growth =
                (batch.peakResidentMiB - one.peakResidentMiB) / (batch.instruments - 1);
            std::snprintf(growthText, sizeof growthText, "%+.2f %s", growth,
                          verdict(growth < kGrowthPerInstrumentBoundMiB));
        }
        std::printf("%-6d %7.3f s %7.3f %11s %10.3f s %9.2f %% %11s %6.1f MiB %13s %8.1f %%\n",
                    batch.instruments, batch.wallSeconds, ratio, ratioText, cpuPerInstrument,
                    share * 100, verdict(share <= kCoreSharePerInstrumentBound),
                    batch.peakResidentMiB, growthText, batch.simulatorCpuSeconds * 100);
    }
    std::printf(
        "\nwall: median of the runs; vs one: against the batch of 1; cpu/instr.: kl720's processor "
        "time (every thread) over the instruments; core/instr.: that over the wall time; resident: "
        "kl720's peak; growth/in.: MiB per instrument over the batch of 1; simulator: the share of "
        "a core the simulated bench took.\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int largest = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 16) : 8;
    const auto consoles = bench::consolePrograms();
    const std::optional<std::string> simulator = bench::simulatorProgram();
    if (!consoles.front().path || !simulator) {
        std::fprintf(stderr,
                     "batch_benchmark: needs kl720 (%s) and kl720sim (build the kl720sim "
                     "target or name it in KL720_SIMULATOR)\n",
                     consoles.front().whenMissing.c_str());
        return 2;
    }
    const std::string folder =
        (std::filesystem::temp_directory_path() / "batch_benchmark").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sim::writeSampleFiles(folder);
    std::printf(
        "\"Fabrication\" of KL760.h86 at 115200 bit/s, kl720 %s, kl720sim %s, %d runs "
        "per batch\n",
        consoles.front().path->c_str(), simulator->c_str(), runs);

    std::vector<BatchFigures> batches;
    for (int instruments = 1; instruments <= largest; instruments *= 2) {
        const auto figures = measure(*consoles.front().path, *simulator, folder, instruments, runs);
        if (!figures) {
            return 1;
        }
        batches.push_back(*figures);
    }
    printTable(batches);
    return 0;
}
