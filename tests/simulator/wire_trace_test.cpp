/*
 * Runs a short, deliberately wrong exchange with tracing on, then reads the trace file back. It
 * looks for the bytes in both directions, their order, the violation and the leading time.
 */
#include <gtest/gtest.h>

#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

class WireTraceTest : public SimulatorTest {};

TEST_F(WireTraceTest, ShowsEveryByteInBothDirectionsWithItsTime) {
    InstrumentConfig config = quickConfig();
    config.tracePath = scratch.file("trace.txt");
    config.paceAtLineRate = true;
    startInstrument(config);
    expectAnswer({0x00}, 0xD5);
    pc->write({0x4B});  // the first stage-1 byte, wrong: a violation in the trace
    // With the wrong byte before them, these 31 make up the 32 bytes of a stage-1 image, so the
    // loader has a complete block to reject.
    std::vector<std::uint8_t> rest(31, 0x00);
    pc->write(rest);
    ASSERT_TRUE(instrument->waitForPhase(Instrument::Phase::Finished, 2000));
    // The trace is read only after the stop, when the instrument has finished its run.
    instrument->stop();

    const std::vector<std::uint8_t> bytes = readBytes(config.tracePath);
    const std::string trace(bytes.begin(), bytes.end());
    const std::size_t zero = trace.find("PC -> KL720  00");
    const std::size_t answer = trace.find("KL720 -> PC  D5");
    const std::size_t k = trace.find("PC -> KL720  4B  K");
    ASSERT_NE(zero, std::string::npos) << trace;
    ASSERT_NE(answer, std::string::npos) << trace;
    ASSERT_NE(k, std::string::npos) << trace;
    EXPECT_LT(zero, answer);
    EXPECT_LT(answer, k);
    EXPECT_NE(trace.find("--- VIOLATION: ROM loader: the 32 bytes received"), std::string::npos);
    // Each byte line starts with its time in seconds.
    const std::size_t lineStart = trace.rfind('\n', zero) + 1;
    // Starts negative so that a failed parse also fails the range check.
    double seconds = -1;
    EXPECT_EQ(std::sscanf(trace.c_str() + lineStart, "%lf", &seconds), 1);
    EXPECT_GE(seconds, 0.0);
}

}  // namespace
}  // namespace kl720::sim::test
