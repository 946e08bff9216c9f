#include "simulator/wire/adapter_latency.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "link/bootstrap_handshake.h"
#include "link/serial_port.h"
#include "link/stage_images.h"
#include "link/tick.h"
#include "simulator/instrument/instrument_stage_images.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPeriod = 16ms;

TEST(AdapterLatency, HandsEachByteToThePcAtTheFirstGridPointAtOrAfterItLeft) {
    const AdapterLatency::TimePoint origin = AdapterLatency::TimePoint{} + 5s;
    AdapterLatency adapter(16);
    adapter.start(origin);
    struct Case {
        Clock::duration left;
        Clock::duration reached;
    };
    const Case cases[] = {
        {0ns, 0ms},         {1ns, 16ms},    {15999us, 16ms}, {16ms, 16ms},
        {16ms + 1ns, 32ms}, {100ms, 112ms}, {-3ms, 0ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adapter.delivery(origin + c.left) - origin, c.reached)
            << "left at " << std::chrono::nanoseconds(c.left).count() << " ns";
    }
    AdapterLatency none(0);
    none.start(origin);
    EXPECT_FALSE(none.holdsBack());
    EXPECT_EQ(none.delivery(origin + 7ms + 3ns), origin + 7ms + 3ns);
}

// The grid point at or after `moment`, as far as the test can place the grid: it counts from the
// start, which lies between `beforeStart` and `afterStart`.
Clock::time_point gridPointFrom(Clock::time_point afterStart, Clock::time_point moment) {
    const auto periods = (moment - afterStart + kPeriod - 1ns) / kPeriod;
    return afterStart + periods * kPeriod;
}

class AdapterOnTheLine : public SimulatorTest {};

TEST_F(AdapterOnTheLine, HandsOneByteAnswersToThePcOnlyOnItsGrid) {
    InstrumentConfig config = quickConfig();
    config.adapterLatencyMs = 16;
    instrument = std::make_unique<Instrument>(config);
    const Clock::time_point beforeStart = Clock::now();
    instrument->start();
    const Clock::time_point afterStart = Clock::now();
    const Clock::duration unplaced = afterStart - beforeStart;
    pc = std::make_unique<RawPcPort>(instrument->devicePath(), 115200);

    std::vector<WireFrame> exchanges = {
        {{0x00}, 0xD5}, {stage1Image(), 0x22}, {stage2FlashVariant(), 0x55}};
    for (const HexRecord& record : readHexFile(scratch.file("bootstra.h86")).records) {
        exchanges.push_back(frameFor(record));
    }
    std::size_t onAGridPoint = 0;
    Clock::time_point lastReached;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        // Sent at different places within the period.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + (i * 5) % 16));
        const Clock::time_point sent = Clock::now();
        pc->write(exchanges[i].bytes);
        const std::optional<std::uint8_t> answer = pc->read(1000);
        const Clock::time_point reached = Clock::now();
        lastReached = reached;
        ASSERT_EQ(answer, std::optional<std::uint8_t>(exchanges[i].expectedReply))
            << "exchange " << i;
        // Never before the next grid point; a busy machine may only make it later.
        EXPECT_GE(reached, gridPointFrom(afterStart, sent) - unplaced) << "exchange " << i;
        if ((reached - beforeStart) % kPeriod <= unplaced + 4ms) {
            ++onAGridPoint;
        }
    }
    // And on the grid point itself: a quarter of the period after it leaves room for a busy
    // machine's late wake-ups, and would hold only a quarter of answers spread over the period.
    EXPECT_GE(onAGridPoint, exchanges.size() / 2)
        << onAGridPoint << " of " << exchanges.size() << " answers came just after a grid point";

    // The flash monitor sends its 19 protection bytes right after the reply to the end-of-file
    // frame, within the same period: they reached the PC with that reply.
    const std::vector<std::uint8_t> protection = pc->read(19, 100);
    EXPECT_EQ(protection.size(), 19u);
    EXPECT_LT(Clock::now() - lastReached, kPeriod / 2)
        << "the protection bytes came on a later grid point than the reply";
    EXPECT_TRUE(instrument->violations().empty()) << violationsText();
}

// The bootstrap handshake as the programs run it, through their own serial port, at 38400 bit/s
// against a paced simulator behind a 16 ms adapter: when each answer reached the PC, taken as
// the handshake moves on to its next phase, and where the grid lies.
struct HandshakeTimes {
    Clock::time_point gridStartedBefore;
    Clock::time_point gridStartedAfter;
    Clock::time_point zeroByte;  // about to be written
    Clock::time_point identification;
    Clock::time_point stage1Answer;
    Clock::time_point stage2Answer;
};

HandshakeTimes timeHandshakeBehindAdapter() {
    ScratchFolder folder;
    InstrumentConfig config;
    config.flashImagePath = folder.file("flash.bin");
    config.dataPath = folder.file("data.bin");
    config.adapterLatencyMs = 16;
    Instrument instrument(config);
    instrument.linkAsPort(folder.path(), 1);
    HandshakeTimes times;
    times.gridStartedBefore = Clock::now();
    instrument.start();
    times.gridStartedAfter = Clock::now();

    SystemTick ticks;
    const auto owned = makeSystemSerialPort(ticks, folder.path());
    SerialPort& port = *owned;
    if (!port.open(1).held) {
        throw std::runtime_error("the simulator's port did not open");
    }
    port.setParity(kParityNone);
    port.setByteSize(8);
    port.setStopBits(kStopBitsTwo);
    port.setBaudRate(38400);

    std::vector<Clock::time_point> answered;
    const HandshakeSteps steps{kStage2FlashImage,
                               [&answered](std::string_view status) {
                                   if (status.find("Phase") != std::string_view::npos) {
                                       answered.push_back(Clock::now());
                                   }
                               },
                               [&times] { times.zeroByte = Clock::now(); }};
    const LinkOutcome outcome = runBootstrapHandshake(port, steps);
    answered.push_back(Clock::now());
    if (outcome || answered.size() != 3) {
        throw std::runtime_error("the handshake failed");
    }
    if (!instrument.violations().empty()) {
        throw std::runtime_error("the simulator reported " + instrument.violations()[0]);
    }
    times.identification = answered[0];
    times.stage1Answer = answered[1];
    times.stage2Answer = answered[2];
    return times;
}

TEST(AdapterLatencyOnTheProgramsPort, HoldsEveryHandshakeAnswerBackToTheGrid) {
    const HandshakeTimes times = timeHandshakeBehindAdapter();
    const Clock::duration unplaced = times.gridStartedAfter - times.gridStartedBefore;
    const auto byteTimes = [](int count) { return count * 11 * 1'000'000'000LL / 38400 * 1ns; };
    const auto heldToGrid = [&](Clock::time_point earliestDeparture) {
        return gridPointFrom(times.gridStartedAfter, earliestDeparture) - unplaced;
    };
    // D5h leaves once the zero byte has come in and D5h has been on the wire; 22h once the PC
    // has paused 1 ms and the 32 bytes and 22h have been on the wire; 55h likewise with the 172
    // bytes. Each reaches the PC no sooner than the next grid point; a busy machine can only make
    // it later.
    EXPECT_GE(times.identification, heldToGrid(times.zeroByte + byteTimes(2)));
    EXPECT_GE(times.stage1Answer, heldToGrid(times.identification + 1ms + byteTimes(33)));
    EXPECT_GE(times.stage2Answer, heldToGrid(times.stage1Answer + 1ms + byteTimes(173)));
    // On a line alone the handshake needs 2 + 33 + 173 byte times and two pauses, over 61.6 ms.
    // Once D5h has come on a grid point, 22h comes on the next one and 55h four after that.
    EXPECT_GE(times.stage2Answer - times.zeroByte, 80ms);
}

}  // namespace
}  // namespace kl720::sim::test
