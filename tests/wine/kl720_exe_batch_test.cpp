#include <gtest/gtest.h>

#include "system/settings_files.h"
#include "tests/console/console_batch_bench.h"

// kl720.exe under Wine with four --port: one simulated KL720 on each of COM1 to COM4 (Wine's
// COM1 to COM4 lead to them), all at once, each with its own flash image and data.

namespace kl720::test {
namespace {

using Kl720ExeBatch = BatchBench;

TEST_F(Kl720ExeBatch, FlashesFourInstrumentsAtOnceByteForByte) {
    const ConsoleResult result = flashEveryInstrument();

    expectEveryInstrumentFlashed(result);
    for (int n = 1; n <= kBench; ++n) {
        EXPECT_EQ(bench[n]->violations(), std::vector<std::string>{}) << portName(n);
    }
}

TEST_F(Kl720ExeBatch, ABackupOfFourWhereOneStopsSendingSavesTheOtherThree) {
    configs[2].faults = {{sim::Step::BackupByte, 4000, sim::FaultKind::StopSending}};
    startBench();

    const ConsoleResult result = run(withEveryPort({"backup", "KL720_{port}.sav"}));
    stopBench();

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.err.rfind("COM2: ", 0), 0u) << result.err;
    EXPECT_EQ(lastLine(result.out).rfind("kl720 backup: 3 instruments sur 4 réussis en ", 0), 0u)
        << result.out;
    expectUnmixedLines(result.out, "backup");
    EXPECT_FALSE(fileExists(imageFile(2)));
    for (const int n : {1, 3, 4}) {
        EXPECT_TRUE(readBytes(imageFile(n)) == imageOf(otherData(static_cast<unsigned>(n))))
            << portName(n);
        EXPECT_TRUE(tableRow(result.out, n).ends_with(" s  réussi")) << result.out;
    }
}

}  // namespace
}  // namespace kl720::test
