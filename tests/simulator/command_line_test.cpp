/*
 * Checks the simulator's command line at two levels. The parser is called directly to see which
 * options it accepts, what it assumes without them and what it refuses with std::invalid_argument.
 * Where KL720SIM_PATH is defined, the built program is also run through a pipe, and its output,
 * its port link and its exit status are checked. The pipe is read to its end before it is closed,
 * as the exit status comes only from closing it.
 */
#include "simulator/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "simulator/raw_pc_port.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    const SimulatorOptions options = parseCommandLine({"--folder",      "/tmp/w",
                                                       "--port",        "2",
                                                       "--trace",       "t.txt",
                                                       "--ident",       "C5",
                                                       "--protect",     "1,9-11",
                                                       "--erase-ms",    "7",
                                                       "--erase-ms-11", "70",
                                                       "--no-pacing",   "--auto-power-cycle",
                                                       "--fault",       "EraseAnswer:11:Late:3000",
                                                       "--fault",       "UnprotectAnswer:Silent",
                                                       "--exit-after",  "30"});
    EXPECT_EQ(options.folder, "/tmp/w");
    EXPECT_EQ(options.portNumber, 2);
    EXPECT_EQ(options.config.tracePath, "t.txt");
    EXPECT_EQ(options.config.identificationByte, 0xC5);
    // "1,9-11" mixes a single sector with a range that includes both its ends, which makes four
    // protected sectors.
    std::array<bool, 19> protectedSectors{};
    protectedSectors[1] = protectedSectors[9] = protectedSectors[10] = protectedSectors[11] = true;
    EXPECT_EQ(options.config.protectedSectors, protectedSectors);
    EXPECT_EQ(options.config.eraseMs, 7u);
    EXPECT_EQ(options.config.eraseMsSector11, 70u);
    EXPECT_FALSE(options.config.paceAtLineRate);
    EXPECT_TRUE(options.config.autoPowerCycle);
    // A repeated --fault adds to the list in the order given and does not replace the earlier one.
    ASSERT_EQ(options.config.faults.size(), 2u);
    EXPECT_EQ(options.config.faults[0].step, Step::EraseAnswer);
    EXPECT_EQ(options.config.faults[1].kind, FaultKind::Silent);
    EXPECT_EQ(options.exitAfterSeconds, 30u);
    // The files live in the folder unless named.
    EXPECT_EQ(options.config.flashImagePath, "/tmp/w/KL720_flash.bin");
    EXPECT_EQ(options.config.dataPath, "/tmp/w/KL720_data.bin");
}

TEST(CommandLine, TakesAnAdapterLatencyAndGuardsThePausesUnlessTold) {
    const SimulatorOptions byDefault = parseCommandLine({});
    EXPECT_TRUE(byDefault.config.guardPauses);
    EXPECT_EQ(byDefault.config.adapterLatencyMs, 0u);
    const SimulatorOptions told = parseCommandLine({"--adapter-latency", "16", "--no-pause-guard"});
    EXPECT_EQ(told.config.adapterLatencyMs, 16u);
    EXPECT_FALSE(told.config.guardPauses);
    // Refused are a sign, a unit after the number, a value just over the accepted range, a number
    // too long for the integer types, and an empty text.
    for (const char* wrong : {"-16", "16ms", "1001", "99999999999999999999", ""}) {
        EXPECT_THROW(parseCommandLine({"--adapter-latency", wrong}), std::invalid_argument)
            << wrong;
    }
    EXPECT_THROW(parseCommandLine({"--adapter-latency"}), std::invalid_argument);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    // In order: an unknown option, an option without its value, a port below 1, more than one
    // byte, a sector past 18, a range that runs backwards, a negative time, and a fault that names
    // neither a known step nor a kind.
    const std::vector<std::vector<std::string>> wrong = {
        {"--speed", "9600"}, {"--port"},           {"--port", "0"},      {"--ident", "1FF"},
        {"--protect", "19"}, {"--protect", "5-3"}, {"--erase-ms", "-1"}, {"--fault", "Nothing"}};
    for (const auto& arguments : wrong) {
        EXPECT_THROW(parseCommandLine(arguments), std::invalid_argument) << arguments[0];
    }
}

#ifdef KL720SIM_PATH
// Takes the wait status that pclose returns. A program ended by a signal has no exit status and
// gives -1, which matches none of the expected values.
int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

TEST(SimulatorProgram, ExplainsItselfWithHelp) {
    // The path is joined to " --help" at compile time, so KL720SIM_PATH has to be a string
    // literal.
    FILE* program = ::popen(KL720SIM_PATH " --help", "r");
    ASSERT_NE(program, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, program)) {
        text += buffer;
    }
    EXPECT_EQ(statusOf(::pclose(program)), 0);
    for (const char* option :
         {"--folder", "--port", "--fault", "--samples", "--exit-after", "--auto-power-cycle",
          "--no-pacing", "--protect", "--adapter-latency MS", "--no-pause-guard"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

TEST(SimulatorProgram, PrintsItsDeviceLinksItAndEndsWithTheViolations) {
    ScratchFolder scratch;
    const std::string command =
        std::string(KL720SIM_PATH) + " --folder " + scratch.path() + " --port 2 --exit-after 1";
    FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    char firstLine[256] = {};
    // The device path must arrive while the program is still running: the link and the port are
    // used within the one second that --exit-after leaves.
    ASSERT_NE(std::fgets(firstLine, sizeof firstLine, program), nullptr);
    std::string devicePath(firstLine);
    // Cuts the newline that fgets keeps. For a line of nothing but newlines the search gives npos,
    // npos + 1 wraps to 0, and the whole text is erased.
    devicePath.erase(devicePath.find_last_not_of("\n") + 1);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.file("COM2")).string(), devicePath);
    {
        // The block closes the PC's end of the line before the test reads the program's remaining
        // output.
        RawPcPort pc(devicePath, 115200);
        pc.write(0x42);  // not the zero byte
        EXPECT_FALSE(pc.read(200).has_value());
    }
    std::string rest;
    char buffer[512];
    // Runs until the program closes its output, so the summary printed at the end is included.
    while (std::fgets(buffer, sizeof buffer, program)) {
        rest += buffer;
    }
    // A violation turns the exit status into 1, where the run with --help ends with 0.
    EXPECT_EQ(statusOf(::pclose(program)), 1) << rest;
    EXPECT_NE(rest.find("Summary: 1 violation:"), std::string::npos) << rest;
    EXPECT_NE(rest.find("received 42h while waiting for the zero byte"), std::string::npos) << rest;
}
#endif

}  // namespace
}  // namespace kl720::sim::test
