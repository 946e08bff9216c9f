/*
 * Checks the times the line clock works out for bytes moving between the PC and the instrument.
 * The tests feed it made-up time points instead of sleeping, so the expected values are exact.
 * Each result becomes the base for the next event, so the order of calls inside a test matters.
 */
#include "simulator/wire/line_clock.h"

#include <gtest/gtest.h>

namespace kl720::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

class LineClockTest : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so t0 is already set although it is declared
    // after clock.
    LineClockTest() { clock.reset(t0); }
    LineClock clock;
    const LineClock::TimePoint t0 = LineClock::Clock::now();
    const LineClock::Duration byte = LineClock::byteTime(115200);
};

TEST_F(LineClockTest, AByteTakesElevenBitTimes) {
    // 11 bits / 115200 bit/s is 95486.1 ns, and duration_cast drops the fraction; likewise 1145.8
    // us at 9600 becomes 1145.
    EXPECT_EQ(std::chrono::duration_cast<nanoseconds>(LineClock::byteTime(115200)).count(), 95486);
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(LineClock::byteTime(9600)).count(), 1145);
    EXPECT_EQ(LineClock::byteTime(0), LineClock::Duration::zero());
}

TEST_F(LineClockTest, ABlockWrittenAtOnceArrivesOneByteTimeAfterAnother) {
    clock.noteLineEmpty(t0 + milliseconds(10));
    for (int n = 1; n <= 172; ++n) {
        EXPECT_EQ(clock.arrival(byte), t0 + milliseconds(10) + n * byte) << "byte " << n;
    }
}

TEST_F(LineClockTest, AnAnswerLeavesOneByteTimeAfterTheLastByteOfTheFrame) {
    clock.noteLineEmpty(t0);
    for (int n = 0; n < 20; ++n) {
        clock.arrival(byte);
    }
    // Twenty arrivals end at t0 + 20 bytes, so the answer's own byte time makes it 21.
    EXPECT_EQ(clock.departure(byte), t0 + 21 * byte);
}

TEST_F(LineClockTest, AStreamGoesOutBackToBackWhateverTheSchedulingDid) {
    // 8704 is 512 groups of 17 bytes; exact equality at every step shows that no rounding error
    // builds up.
    for (int n = 1; n <= 8704; ++n) {
        ASSERT_EQ(clock.departure(byte), t0 + n * byte);
    }
}

TEST_F(LineClockTest, ThePcAnswersOnlyAfterTheInstrumentsByteHasLeft) {
    const LineClock::TimePoint sent = clock.departure(byte);
    // The answer was already waiting when the instrument looked: it still came after its byte.
    EXPECT_EQ(clock.arrival(byte), sent + byte);
}

TEST_F(LineClockTest, ThePcAnswersOnlyAfterTheInstrumentsByteHasReachedIt) {
    const LineClock::TimePoint first = clock.departure(byte);
    // An adapter holds both bytes back until a later grid point; the instrument sends on.
    clock.noteReachedPc(first + milliseconds(15));
    // The late delivery to the PC holds back only what the PC sends, not the instrument's next
    // byte.
    EXPECT_EQ(clock.departure(byte), first + byte);
    clock.noteReachedPc(first + milliseconds(15));
    EXPECT_EQ(clock.arrival(byte), first + milliseconds(15) + byte);
}

TEST_F(LineClockTest, APauseDelaysTheNextByteFromTheEventBeforeIt) {
    clock.noteLineEmpty(t0);
    const LineClock::TimePoint command = clock.arrival(byte);
    EXPECT_EQ(clock.pause(milliseconds(5)), command + milliseconds(5));
    EXPECT_EQ(clock.departure(byte), command + milliseconds(5) + byte);
}

TEST_F(LineClockTest, AByteAfterSilenceCountsFromWhenTheLineWasLastSeenEmpty) {
    clock.departure(byte);
    clock.noteLineEmpty(t0 + milliseconds(500));
    EXPECT_EQ(clock.arrival(byte), t0 + milliseconds(500) + byte);
}

}  // namespace
}  // namespace kl720::sim
