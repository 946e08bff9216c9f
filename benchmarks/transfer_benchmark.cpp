// Times a backup and a restore at 115200 bit/s against the simulated instrument, paced at the
// line rate, next to the time the bytes of each exchange need on the wire, with the process's
// processor time over each run. The restore waits for an answer after each of its 512 groups: its
// bound adds to the wire time 512 turnarounds of the line, one turnaround being what a command's
// echo (the backup's and the restore's own) takes beyond its two bytes' wire time.
// transfer_benchmark [pairs]: that many backups, each followed by a restore (5 unless given).
// TRANSFER_TRACE=prefix keeps the simulator's wire traces as prefix-backup.txt and
// prefix-restore.txt.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backuptool/backup_image.h"
#include "backuptool/transfer_run.h"
#include "benchmarks/median.h"
#include "benchmarks/round_trip_port.h"
#include "benchmarks/run_cost.h"
#include "doubles/counting_boxes.h"
#include "line_setup/line_settings.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using kl720::Colour;
using kl720::Gauge;
using kl720::bench::median;

constexpr unsigned kBitsPerSecond = 115200;
constexpr double kBitsPerByte = 11.0;  // start bit, 8 data bits, two stop bits

// Notes when the monitor is loaded, so that the exchange can be timed apart from the loading, and
// arms the port's round trip there: the exchange's first byte is its command.
class TimingPanel : public kl720::TransferPanel {
  public:
    explicit TimingPanel(kl720::bench::RoundTripPort& port) : port_(port) {}

    void showBootStatus(std::string_view text, Colour) override {
        if (text == " Opération terminée ") {
            monitorLoaded = Clock::now();
            port_.arm();
        }
    }
    void showTransferStatus(std::string_view, Colour) override {}
    void showGauge(Gauge, int) override {}
    void setPortSelectorEnabled(bool) override {}
    void setSpeedSelectorEnabled(bool) override {}
    void showByteCount(std::string_view text) override { byteCount = std::string(text); }
    void showTrace(std::string_view) override {}

    Clock::time_point monitorLoaded{};
    std::string byteCount;

  private:
    kl720::bench::RoundTripPort& port_;
};

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double wireMs(unsigned bytes) {
    return bytes * kBitsPerByte * 1000.0 / kBitsPerSecond;
}

struct Timing {
    kl720::bench::RunCost run;
    double exchangeMs;
    double commandEchoMs;  // the exchange's command byte out and its echo back
};

// One run against a fresh instrument in `folder`; false when it did not complete.
bool timeRun(const std::string& folder, bool backup, Timing& timing) {
    kl720::sim::InstrumentConfig config;
    config.dataPath = folder + "/data.bin";
    config.paceAtLineRate = true;
    if (const char* trace = std::getenv("TRANSFER_TRACE")) {
        config.tracePath = std::string(trace) + (backup ? "-backup.txt" : "-restore.txt");
    }
    kl720::sim::Instrument instrument(config);
    instrument.linkAsPort(folder, 1);
    instrument.start();

    kl720::SystemTick ticks;
    kl720::test::CountingBoxes boxes("run failed");
    const auto ownedPort = kl720::makeSystemSerialPort(ticks, folder);
    kl720::bench::RoundTripPort port(*ownedPort);
    TimingPanel panel(port);
    kl720::ProgressPair progress(panel);
    port.open(1);
    kl720::configureLine(port, kBitsPerSecond);
    const std::string stage3File = folder + "/Sauv_720.h86";
    const std::string backupFile = folder + "/KL720.sav";
    kl720::TransferRun run{port, panel, boxes, progress, stage3File, backupFile};

    const kl720::bench::CostMeter meter;
    if (backup) {
        kl720::runBackup(run);
    } else {
        kl720::runRestore(run);
    }
    timing.run = meter.cost();
    timing.exchangeMs = milliseconds(Clock::now() - panel.monitorLoaded);
    timing.commandEchoMs = port.roundTrip() ? milliseconds(*port.roundTrip()) : 0;
    return boxes.shown == 0 && panel.byteCount == " 2000" && port.roundTrip();
}

void printRun(const char* name, int number, const Timing& timing, unsigned bytes) {
    std::printf("%-8s %2d %7.0f ms %11.0f ms %9.0f ms %7.0f ms %3.0f %% %9.3f ms\n", name, number,
                timing.run.wallSeconds * 1000.0, timing.exchangeMs, wireMs(bytes),
                timing.run.cpuSeconds * 1000.0, timing.run.cpuShare() * 100.0,
                timing.commandEchoMs);
}

// The figures of every backup and restore, for the medians and the processor share.
struct Series {
    std::vector<double> backupMs;
    std::vector<double> restoreMs;
    std::vector<double> echoMs;
    double cpuSeconds = 0;
    double wallSeconds = 0;

    void add(const Timing& backup, const Timing& restore) {
        backupMs.push_back(backup.exchangeMs);
        restoreMs.push_back(restore.exchangeMs);
        echoMs.push_back(backup.commandEchoMs);
        echoMs.push_back(restore.commandEchoMs);
        for (const Timing& timing : {backup, restore}) {
            cpuSeconds += timing.run.cpuSeconds;
            wallSeconds += timing.run.wallSeconds;
        }
    }
};

// Backup: 53h out, 53h back, 06h out, 8704 image bytes back. Restore: 72h out, 72h back, then 512
// times 16 bytes out and one answer back.
constexpr unsigned kBackupBytes = 3 + kl720::kImageBytes;
constexpr unsigned kRestoreBytes = 2 + kl720::kImageDataBytes + kl720::kGroupCount;

// `pairs` backups, each followed by a restore, a line each; false when one did not end well.
bool runPairs(const std::string& folder, int pairs, Series& series) {
    std::printf("at %u bit/s, 11 bits per byte; %d backups, each followed by a restore\n",
                kBitsPerSecond, pairs);
    std::printf("%-11s %10s %14s %12s %14s %12s\n", "run", "whole run", "exchange only",
                "wire time", "processor", "cmd echo");
    for (int i = 1; i <= pairs; ++i) {
        Timing backup{};
        Timing restore{};
        if (!timeRun(folder, true, backup) || !timeRun(folder, false, restore)) {
            return false;
        }
        printRun("backup", i, backup, kBackupBytes);
        printRun("restore", i, restore, kRestoreBytes);
        series.add(backup, restore);
    }
    return true;
}

void printSummary(const Series& series) {
    std::printf(
        "medians: backup exchange %.0f ms (wire %.0f ms), restore exchange %.0f ms (wire "
        "%.0f ms); processor %.0f %% of the wall time over all runs\n",
        median(series.backupMs), wireMs(kBackupBytes), median(series.restoreMs),
        wireMs(kRestoreBytes), series.cpuSeconds / series.wallSeconds * 100.0);
    // A command's two bytes are on the wire for part of its echo; the rest is the turnaround that
    // each restore group's answer waits for as well.
    const double turnaroundMs = median(series.echoMs) - wireMs(2);
    const double restoreBoundMs = wireMs(kRestoreBytes) + kl720::kGroupCount * turnaroundMs;
    std::printf(
        "one turnaround: median command echo %.3f ms of %zu, less its 2 bytes on the wire "
        "(%.3f ms): %.3f ms\n",
        median(series.echoMs), series.echoMs.size(), wireMs(2), turnaroundMs);
    std::printf(
        "restore: exchange %.0f ms <= wire %.0f ms + %u turnarounds %.0f ms = %.0f ms? "
        "ratio %.3f (bound 1.05)\n",
        median(series.restoreMs), wireMs(kRestoreBytes), kl720::kGroupCount,
        kl720::kGroupCount * turnaroundMs, restoreBoundMs,
        median(series.restoreMs) / restoreBoundMs);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string pattern = (std::filesystem::temp_directory_path() / "kl720-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    kl720::sim::writeSampleFiles(folder);
    Series series;
    const bool ran = runPairs(folder, pairs, series);
    std::filesystem::remove_all(folder);
    if (!ran) {
        return 1;
    }
    printSummary(series);
    return 0;
}
