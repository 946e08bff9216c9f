// Times a backup and a restore at 115200 bit/s against the simulated instrument, paced at the
// line rate, next to the time the bytes of each exchange need on the wire.
// TRANSFER_TRACE=prefix keeps the simulator's wire traces as prefix-backup.txt and
// prefix-restore.txt.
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
#include "display/line_selectors.h"
#include "simulator/instrument.h"
#include "simulator/sample_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using kl720::Colour;
using kl720::Gauge;

constexpr unsigned kBitsPerSecond = 115200;
constexpr double kBitsPerByte = 11.0;  // start bit, 8 data bits, two stop bits

// Notes when the monitor is loaded, so that the exchange can be timed apart from the loading.
class TimingPanel : public kl720::TransferPanel {
  public:
    void showBootStatus(std::string_view text, Colour) override {
        if (text == " Opération terminée ") {
            monitorLoaded = Clock::now();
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
};

class AgreeingBoxes : public kl720::MessageBoxes {
  public:
    void beep() override {}
    void failure(std::string_view text, std::string_view) override { report(text); }
    bool question(std::string_view, std::string_view, kl720::QuestionIcon) override { return true; }
    void plainNotice(std::string_view text, std::string_view) override { report(text); }
    void standardError(std::string_view text) override { report(text); }

    bool failed = false;

  private:
    void report(std::string_view text) {
        std::fprintf(stderr, "run failed: %.*s\n", static_cast<int>(text.size()), text.data());
        failed = true;
    }
};

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double wireMs(unsigned bytes) {
    return bytes * kBitsPerByte * 1000.0 / kBitsPerSecond;
}

struct Timing {
    double runMs;
    double exchangeMs;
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
    AgreeingBoxes boxes;
    TimingPanel panel;
    kl720::ProgressPair progress(panel);
    const auto ownedPort = kl720::makeSystemSerialPort(ticks, folder);
    kl720::SerialPort& port = *ownedPort;
    port.open(1);
    kl720::configureLine(port, kBitsPerSecond);
    const std::string stage3File = folder + "/Sauv_720.h86";
    const std::string backupFile = folder + "/KL720.sav";
    kl720::TransferRun run{port, panel, boxes, progress, stage3File, backupFile};

    const auto start = Clock::now();
    backup ? kl720::runBackup(run) : kl720::runRestore(run);
    const auto end = Clock::now();
    timing = {milliseconds(end - start), milliseconds(end - panel.monitorLoaded)};
    return !boxes.failed && panel.byteCount == " 2000";
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kl720-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    kl720::sim::writeSampleFiles(folder);

    Timing backup{};
    Timing restore{};
    const bool ok = timeRun(folder, true, backup) && timeRun(folder, false, restore);
    std::filesystem::remove_all(folder);
    if (!ok) {
        return 1;
    }
    // Backup: 53h out, 53h back, 06h out, 8704 image bytes back. Restore: 72h out, 72h back,
    // then 512 times 16 bytes out and one answer back.
    const unsigned backupBytes = 3 + kl720::kImageBytes;
    const unsigned restoreBytes = 2 + kl720::kImageDataBytes + kl720::kGroupCount;
    std::printf("at %u bit/s, 11 bits per byte\n", kBitsPerSecond);
    std::printf("%-8s %10s %14s %12s\n", "run", "whole run", "exchange only", "wire time");
    std::printf("%-8s %7.0f ms %11.0f ms %9.0f ms\n", "backup", backup.runMs, backup.exchangeMs,
                wireMs(backupBytes));
    std::printf("%-8s %7.0f ms %11.0f ms %9.0f ms\n", "restore", restore.runMs, restore.exchangeMs,
                wireMs(restoreBytes));
    return 0;
}
