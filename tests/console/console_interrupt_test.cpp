#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "console/interruptible_port.h"
#include "tests/console/console_bench.h"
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
    ASSERT_TRUE(std::filesystem::exists(image + ".new"));  // the new image is being written

    child.signal(GetParam());
    const ConsoleResult result = child.finish(5000);

    EXPECT_EQ(result.status, 130) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out).rfind("kl720 backup: interrompu après ", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");  // the run's own failure text would only tell of the interruption
    EXPECT_EQ(result.out.find(" Sauvegarde terminée "), std::string::npos);
    EXPECT_TRUE(readBytes(image) == earlier);
    EXPECT_FALSE(std::filesystem::exists(image + ".new"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleInterrupt, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "Sigint" : "Sigterm";
                         });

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
