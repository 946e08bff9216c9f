#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backuptool/image_file_writer.h"
#include "console/run/interruptible_port.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"
#include "tests/support/scripted_port.h"

// Ctrl-C (or a request to terminate) during a run: the run stops at its next byte and ends
// through its own ending steps, the earlier image stays as it was, and the status is 130.

namespace kl720::test {
namespace {

class ConsoleInterrupt : public ConsoleBench, public testing::WithParamInterface<int> {};

TEST_P(ConsoleInterrupt, DuringABackupKeepsTheEarlierImageAndLeavesNoNewFile) {
    const Bytes earlier = imageOf(otherData(11));
    writeBytes(image, earlier);
    startInstrument();
    // At 9600 bit/s the 8704 bytes take ten seconds: the signal comes well inside them.
    ConsoleChild child(folder.path(), {"backup", "--force", "--speed", "9600", "KL720.sav"});
    child.type("");
    ASSERT_TRUE(child.waitForOutput(" Sauvegarde en cours \n", 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(ImageFileWriter::pendingFilesBeside(image).size(),
              1u);  // the new image is being written

    child.signal(GetParam());
    const ConsoleResult result = child.finish(5000);

    EXPECT_EQ(result.status, 130) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out).rfind("kl720 backup: interrompu après ", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");  // the run's own failure text would only tell of the interruption
    EXPECT_EQ(result.out.find(" Sauvegarde terminée "), std::string::npos);
    EXPECT_TRUE(readBytes(image) == earlier);
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(image).empty());
    const auto rows = journalRows(folder.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(kJournalResult), "interrompu");
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleInterrupt, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "Sigint" : "Sigterm";
                         });

// A clock that moves only when paused and notes every pause asked of it. Reading it over and over
// without pausing is what a busy wait does: that fails the test instead of hanging it.
class PausingClock : public TickSource {
  public:
    Tick now() override {
        if (++readingsSincePause > 100) {
            throw std::logic_error("the tick was read 100 times over without a pause");
        }
        return now_;
    }
    void pauseMs(std::uint32_t ms) override {
        readingsSincePause = 0;
        pauses.push_back(ms);
        now_ += ms + 1;  // as the system's clock: more than `ms` have passed
        if (duringPause) {
            duringPause(now_);
        }
    }

    Tick now_ = 0xFFFFFFF0u;  // across the wrap
    std::vector<std::uint32_t> pauses;
    std::function<void(Tick)> duringPause;

  private:
    int readingsSincePause = 0;
};

// The 1 ms after each frame, the 300 ms and 500 ms pauses of the protocol and the edges of a slice
// all wait on the wrapped clock and end where its own pause of that length would.
TEST(InterruptibleTick, PausesOnTheWrappedClockEndingWhereItsOwnPauseWould) {
    for (const std::uint32_t ms : {0u, 1u, 2u, 49u, 50u, 51u, 300u, 500u}) {
        PausingClock clock;
        const Tick start = clock.now_;
        const std::atomic<bool> interrupted{false};
        InterruptibleTick ticks(clock, interrupted);
        ticks.pauseMs(ms);
        EXPECT_EQ(ticksBetween(start, clock.now_), ms + 1) << ms << " ms";
        ASSERT_FALSE(clock.pauses.empty()) << ms << " ms";
        for (const std::uint32_t slice : clock.pauses) {
            EXPECT_LE(slice, InterruptibleTick::kSliceMs) << ms << " ms";
        }
    }
    PausingClock clock;
    const std::atomic<bool> interrupted{false};
    InterruptibleTick ticks(clock, interrupted);
    ticks.pauseMs(1);
    EXPECT_EQ(clock.pauses, std::vector<std::uint32_t>{1}) << "a short pause is one pause";
}

// Ctrl-C 120 ms into the 500 ms pause before sector 11's erase ends the pause at the end of that
// slice; the run then meets silence at its next byte.
TEST(InterruptibleTick, AnInterruptionEndsALongPauseAtTheNextSlice) {
    PausingClock clock;
    const Tick start = clock.now_;
    std::atomic<bool> interrupted{false};
    clock.duringPause = [&](Tick now) {
        if (ticksBetween(start, now) >= 120) {
            interrupted = true;
        }
    };
    InterruptibleTick ticks(clock, interrupted);
    ticks.pauseMs(500);
    const std::uint32_t paused = ticksBetween(start, clock.now_);
    EXPECT_GE(paused, 120u);
    EXPECT_LE(paused, 120u + InterruptibleTick::kSliceMs + 1) << "ended within a slice";
    clock.duringPause = nullptr;
    const std::size_t pausesBefore = clock.pauses.size();
    ticks.pauseMs(500);
    EXPECT_EQ(clock.pauses.size(), pausesBefore) << "once interrupted, a pause takes no time";
}

TEST(InterruptiblePort, OnceInterruptedSendsNothingReadsNothingAndWaitsNoMore) {
    FakeTick clock(1000);
    ScriptedPort wire(clock);
    std::atomic<bool> interrupted{false};
    InterruptibleTick ticks(clock, interrupted);
    InterruptiblePort port(wire, ticks, interrupted);
    ASSERT_TRUE(port.open(1).held);
    port.writeByte(0x00);
    wire.answer({0xD5, 0x22});
    std::uint8_t byte = 0;
    ASSERT_TRUE(port.readByte(byte));
    EXPECT_EQ(byte, 0xD5);

    interrupted = true;
    port.writeByte(0x06);
    const std::uint8_t block[3] = {1, 2, 3};
    port.writeBlock(3, block);
    EXPECT_EQ(wire.written(), (std::vector<std::uint8_t>{0x00}));
    EXPECT_FALSE(port.readByte(byte));
    EXPECT_EQ(wire.pendingAnswers(), 1u);  // left unread on the line
    const Tick before = clock.now();
    EXPECT_EQ(port.waitReply(port.tick(), 10000), std::nullopt);
    port.delayMs(500);
    EXPECT_EQ(clock.now(), before);  // neither the wait nor the pause took any time
    port.close();
    EXPECT_FALSE(wire.isOpen());
}

}  // namespace
}  // namespace kl720::test
