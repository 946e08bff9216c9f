// simulator_pacing_benchmark: how long the simulator takes to move bytes at each line rate,
// against the time a real wire needs (11 bit times a byte at 8N2).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/instrument/instrument.h"
#include "simulator/instrument/instrument_stage_images.h"
#include "simulator/pty/raw_pc_port.h"

namespace {

using namespace kl720::sim;
using Clock = std::chrono::steady_clock;

constexpr int kAnswerWaitMs = 2000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double wireSeconds(std::size_t bytes, unsigned bitsPerSecond) {
    return static_cast<double>(bytes) * 11.0 / bitsPerSecond;
}

// Takes one byte off the line and compares it. A silence or another byte throws, which leaves
// measure() at once and ends the program through main's handler.
void expect(RawPcPort& pc, std::uint8_t expected, const char* what) {
    const auto byte = pc.read(kAnswerWaitMs);
    if (!byte || *byte != expected) {
        throw std::runtime_error(std::string("no ") + what + " from the simulator");
    }
}

// The percentage is the excess over the wire: 0.900 s measured against 0.831 s gives +8.3 %, and a
// negative figure means faster than a real line.
void report(const char* what, std::size_t bytes, unsigned bitsPerSecond, double measured) {
    const double wire = wireSeconds(bytes, bitsPerSecond);
    std::printf("  %-44s %6zu byte times  wire %8.3f s  measured %8.3f s  (%+.1f %%)\n", what,
                bytes, wire, measured, (measured / wire - 1.0) * 100.0);
}

// Each speed gets an instrument of its own, so nothing carries over from the speed before. The
// steps follow the protocol's order, and each reply is awaited before the next step.
void measure(unsigned bitsPerSecond) {
    InstrumentConfig config;  // flash and data in memory
    Instrument instrument(config);
    instrument.start();
    RawPcPort pc(instrument.devicePath(), bitsPerSecond);
    std::printf("%u bit/s:\n", bitsPerSecond);

    pc.write(0x00);
    expect(pc, 0xD5, "identification byte");
    pc.write(stage1Image());
    expect(pc, 0x22, "22h");
    // Started before the write, so that the figure holds both the sending and the answer.
    auto start = Clock::now();
    pc.write(stage2BackupVariant());
    expect(pc, 0x55, "55h");
    // The answer's own byte is on the wire too: 172 + 1 = 173 byte times.
    report("stage 2 (172 bytes) up to its answer 55h", kStage2Size + 1, bitsPerSecond,
           secondsSince(start));
    pc.write(0x01);  // an end-of-file frame alone starts the monitor
    expect(pc, 0xFF, "end-of-file reply");

    pc.write(0x53);
    expect(pc, 0x53, "backup echo");
    // The echo is already in, so the command's exchange stays out of the time; 06h goes out after
    // the start and is counted in the 8705.
    start = Clock::now();
    pc.write(0x06);
    const std::vector<std::uint8_t> image = pc.read(8704, kAnswerWaitMs);
    const double backupSeconds = secondsSince(start);
    // The restore below indexes the image up to 511 * 17 + 16 = 8703, so a shorter one must not
    // get past here.
    if (image.size() != 8704) {
        throw std::runtime_error("the backup stopped early");
    }
    report("backup: start byte 06h and 8704 bytes", 8705, bitsPerSecond, backupSeconds);

    pc.write(0x72);
    expect(pc, 0x72, "restore echo");
    start = Clock::now();
    // The image is 512 groups of 17 bytes: 16 to send, then the byte the instrument must answer.
    // Group 1 sends bytes 17 to 32 and expects byte 33.
    for (std::size_t group = 0; group < 512; ++group) {
        const std::vector<std::uint8_t> data(image.begin() + static_cast<long>(group * 17),
                                             image.begin() + static_cast<long>(group * 17 + 16));
        pc.write(data);
        expect(pc, image[group * 17 + 16], "restore group reply");
    }
    // 512 * 16 bytes out and 512 replies back make 8704. The wait for each reply is in the
    // measured time but not in the wire time.
    report("restore: 512 groups of 16 bytes and replies", 8704, bitsPerSecond, secondsSince(start));

    instrument.stop();
    // Violations are only printed: they do not change the exit status.
    for (const std::string& text : instrument.violations()) {
        std::printf("  violation: %s\n", text.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> speeds;
    for (int i = 1; i < argc; ++i) {
        speeds.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    }
    if (speeds.empty()) {
        speeds = {115200, 9600};
    }
    try {
        for (unsigned speed : speeds) {
            measure(speed);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "simulator_pacing_benchmark: %s\n", failure.what());
        return 1;
    }
    return 0;
}
