// flash_run_benchmark [runs]: a whole "Fabrication" run of the generated application file at
// 115200 bit/s against the simulated instrument, next to what the wire and the protocol's own
// pauses need. FLASH_RUN_TRACE=path keeps the simulator's wire trace of the last run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/line_selectors.h"
#include "flashloader/flash_run.h"
#include "link/hex_record_reader.h"
#include "link/record_frame.h"
#include "simulator/instrument.h"
#include "simulator/sample_files.h"

namespace {

using namespace kl720;
using Clock = std::chrono::steady_clock;

constexpr unsigned kBitsPerSecond = 115200;
constexpr double kBitsPerByte = 11.0;  // start bit, 8 data bits, two stop bits

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Shows nothing; keeps the time of each status change so that the phases can be told apart.
class TimingPanel : public FlashPanel {
  public:
    void showBootStatus(std::string_view text, Colour) override { mark(text); }
    void showTransferStatus(std::string_view text, Colour) override { mark(text); }
    void showGauge(Gauge, int) override {}
    void setPortSelectorEnabled(bool) override {}
    void setSpeedSelectorEnabled(bool enabled) override { mark(enabled ? "end" : "start"); }
    void showAddress(std::string_view, bool) override {}
    void showSectorState(int, std::string_view, Colour) override {}
    void showRowColour(int, Colour, bool) override {}
    bool sectorSelected(int) override { return true; }

    std::vector<std::pair<std::string, Clock::time_point>> marks;

  private:
    void mark(std::string_view text) { marks.emplace_back(std::string(text), Clock::now()); }
};

class CountingBoxes : public MessageBoxes {
  public:
    void beep() override {}
    void failure(std::string_view text, std::string_view caption) override { note(text, caption); }
    bool question(std::string_view text, std::string_view caption, QuestionIcon) override {
        note(text, caption);
        return true;
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        note(text, caption);
    }
    void standardError(std::string_view text) override { note(text, ""); }
    int shown = 0;

  private:
    void note(std::string_view text, std::string_view caption) {
        ++shown;
        std::fprintf(stderr, "box: %.*s / %.*s\n", static_cast<int>(text.size()), text.data(),
                     static_cast<int>(caption.size()), caption.data());
    }
};

// What streaming one file puts on the wire, with every record sent.
struct FileTraffic {
    std::size_t frames = 0;
    std::size_t frameBytes = 0;
    std::size_t pageRecords = 0;
    std::size_t endRecords = 0;
};

FileTraffic trafficOf(const std::string& path) {
    HexRecordReader reader([](std::uint32_t) {}, [] {});
    FileTraffic traffic;
    reader.start(path);
    RecordFrame frame;
    while (!reader.atEnd()) {
        if (reader.readRecord(frame) == RecordOutcome::Record) {
            ++traffic.frames;
            traffic.frameBytes += frame.sendCount;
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

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string folder =
        (std::filesystem::temp_directory_path() / "flash_run_benchmark").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sim::writeSampleFiles(folder);
    const std::string stage3 = folder + "/bootstra.h86";
    const std::string application = folder + "/KL760.h86";

    const FileTraffic monitor = trafficOf(stage3);
    const FileTraffic app = trafficOf(application);
    // Every application record falls into the flash, so "Fabrication" sends them all.
    const std::size_t toInstrument = 1 + 32 + 172 + monitor.frameBytes + 1 + 19 + app.frameBytes;
    const std::size_t fromInstrument =
        3 + monitor.frames + 19 + 1 + 19 + (app.frames - app.endRecords);
    const double wire = wireSeconds(toInstrument) + wireSeconds(fromInstrument);
    // Pauses the run itself makes: 50 ms before the drain and one read time-out of silence to end
    // it; 1 ms before each stage image, monitor frame, unprotect, erase command and written frame,
    // and before the write phase; 200 ms per page record of the monitor and 300 ms per page record
    // of the application; 500 ms before sector 11. A pause ends once more than its length has
    // passed on the 1 ms tick, so each one may last up to 1 ms longer.
    const std::size_t onePauses = 2 + monitor.frames + 1 + 18 + 1 + (app.frames - app.endRecords);
    const std::size_t pauseCount = 1 + onePauses + 1 + monitor.pageRecords + app.pageRecords;
    const double pausesMs =
        50 + 40 + onePauses + 500 + 200.0 * monitor.pageRecords + 300.0 * app.pageRecords;

    sim::InstrumentConfig config;
    config.flashImagePath = folder + "/flash.bin";
    config.paceAtLineRate = true;
    if (const char* trace = std::getenv("FLASH_RUN_TRACE")) {
        config.tracePath = trace;  // the simulator's wire trace, to see where the time goes
    }

    std::printf("Fabrication run of KL760.h86 at %u bit/s against the simulator\n", kBitsPerSecond);
    std::printf(
        "  monitor file: %zu frames (%zu page records), application: %zu frames (%zu page "
        "records)\n",
        monitor.frames, monitor.pageRecords, app.frames, app.pageRecords);
    std::printf("  wire: %zu bytes to the instrument, %zu back: %.3f s\n", toInstrument,
                fromInstrument, wire);
    std::printf(
        "  pauses the protocol requires: %.3f s (%zu pauses, each up to 1 ms longer on the "
        "tick: up to %.3f s)\n",
        pausesMs / 1000.0, pauseCount, (pausesMs + pauseCount) / 1000.0);
    std::printf("  simulated erase time: %u ms per sector, %u ms for sector 11: %.3f s\n",
                config.eraseMs, config.eraseMsSector11,
                (18 * config.eraseMs + config.eraseMsSector11) / 1000.0);
    // The 1 ms after a written frame runs while that frame is still on the wire.
    const double overlappingMs = static_cast<double>(app.frames - app.endRecords);
    std::printf(
        "  wire + pauses: %.3f s; %.3f s of the pauses (1 ms after each written frame) "
        "overlap that frame's wire time: %.3f s without them\n",
        wire + pausesMs / 1000.0, overlappingMs / 1000.0,
        wire + (pausesMs - overlappingMs) / 1000.0);

    std::vector<double> totals;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        sim::Instrument instrument(config);
        instrument.linkAsPort(folder, 1);
        instrument.start();
        SystemTick ticks;
        CountingBoxes boxes;
        TimingPanel panel;
        ProgressPair progress(panel);
        ProtectionTable table{};
        const auto ownedPort = makeSystemSerialPort(ticks, folder);
        SerialPort& port = *ownedPort;
        port.open(1);
        configureLine(port, kBitsPerSecond);
        FlashRun run{port, panel, boxes, progress, table, stage3, application};

        const auto start = Clock::now();
        runFlashProgramming(run);
        const double total = secondsSince(start);
        if (boxes.shown != 0 || !instrument.violations().empty()) {
            // A simulator that the machine starves for more than one read time-out misses a
            // frame reply; such a run says nothing about the run's own speed.
            std::printf("  run %d: did not complete (%.3f s)\n", i + 1, total);
            ++failed;
            continue;
        }
        totals.push_back(total);
        std::printf("  run %d: %.3f s:", i + 1, total);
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
                    std::printf(" %s %.3f s", name,
                                std::chrono::duration<double>(when - from).count());
                    from = when;
                }
            }
        }
        std::printf("\n");
    }
    if (totals.empty()) {
        std::printf("  no run completed\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::sort(totals.begin(), totals.end());
    const double median = totals[totals.size() / 2];
    const double floor = wire + (pausesMs - overlappingMs) / 1000.0;
    std::printf(
        "  median of %zu completed runs (%d did not complete): %.3f s, %+.3f s (%+.1f %%) "
        "over wire + the pauses that cannot overlap it\n",
        totals.size(), failed, median, median - floor, (median / floor - 1.0) * 100.0);
    std::filesystem::remove_all(folder);
    return 0;
}
