/*
 * Checks the simulator's command line at two levels. The CommandLine tests call parseCommandLine()
 * and look at the options it returns or at the std::invalid_argument it throws. The
 * SimulatorProgram tests, built only when KL720SIM_PATH is defined, run the real program and check
 * its output, links, files and exit status. They read the device path from the first output line
 * before they touch the link or the port, and read the output to its end before they collect the
 * exit status. That status is 0 for a run without violations, 1 with violations and 2 when the
 * program refuses to start.
 */
#include "simulator/program/kl720sim_command_line.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "simulator/pty/raw_pc_port.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

// Gives every value a form that differs from its default, so that an option that is dropped shows
// up. The identification byte is read as hexadecimal without a prefix, and the protect list mixes
// single sectors with a range whose two ends both count: 1,9-11 means 1, 9, 10 and 11.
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
    ASSERT_EQ(options.instruments.size(), 1u);
    const InstrumentConfig& config = options.instruments[0];
    EXPECT_EQ(config.tracePath, "t.txt");
    EXPECT_EQ(config.identificationByte, 0xC5);
    std::array<bool, 19> protectedSectors{};
    protectedSectors[1] = protectedSectors[9] = protectedSectors[10] = protectedSectors[11] = true;
    EXPECT_EQ(config.protectedSectors, protectedSectors);
    EXPECT_EQ(config.eraseMs, 7u);
    EXPECT_EQ(config.eraseMsSector11, 70u);
    EXPECT_FALSE(config.paceAtLineRate);
    EXPECT_TRUE(config.autoPowerCycle);
    // An option that may be repeated adds to the list in the order given, so index 0 is the erase
    // fault and index 1 the unprotect fault.
    ASSERT_EQ(config.faults.size(), 2u);
    EXPECT_EQ(config.faults[0].step, Step::EraseAnswer);
    EXPECT_EQ(config.faults[1].kind, FaultKind::Silent);
    EXPECT_EQ(options.exitAfterSeconds, 30u);
    // The files live in the folder unless named.
    EXPECT_EQ(config.flashImagePath, "/tmp/w/KL720_flash.bin");
    EXPECT_EQ(config.dataPath, "/tmp/w/KL720_data.bin");
}

TEST(CommandLine, TakesAnAdapterLatencyAndGuardsThePausesUnlessTold) {
    // The configuration is copied out here. A reference would dangle, because the parsed options
    // are a temporary that is gone at the end of the statement.
    const InstrumentConfig byDefault = parseCommandLine({}).instruments.at(0);
    EXPECT_TRUE(byDefault.guardPauses);
    EXPECT_EQ(byDefault.adapterLatencyMs, 0u);
    const InstrumentConfig told =
        parseCommandLine({"--adapter-latency", "16", "--no-pause-guard"}).instruments.at(0);
    EXPECT_EQ(told.adapterLatencyMs, 16u);
    EXPECT_FALSE(told.guardPauses);
    // The value has to be a plain number from start to end and within range: a sign, a unit after
    // the digits, 1001 and a number too long for the integer types are all refused rather than cut
    // short or wrapped.
    for (const char* wrong : {"-16", "16ms", "1001", "99999999999999999999", ""}) {
        EXPECT_THROW(parseCommandLine({"--adapter-latency", wrong}), std::invalid_argument)
            << wrong;
    }
    // An option that needs a value must not read past the end of the arguments when it comes last.
    EXPECT_THROW(parseCommandLine({"--adapter-latency"}), std::invalid_argument);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    // Each entry breaks one rule: an unknown option, a missing value, a port below 1, an
    // identification wider than one byte, a sector beyond 18, a range that runs backwards, a
    // negative time and a fault that names no known step.
    const std::vector<std::vector<std::string>> wrong = {
        {"--speed", "9600"}, {"--port"},           {"--port", "0"},      {"--ident", "1FF"},
        {"--protect", "19"}, {"--protect", "5-3"}, {"--erase-ms", "-1"}, {"--fault", "Nothing"}};
    for (const auto& arguments : wrong) {
        EXPECT_THROW(parseCommandLine(arguments), std::invalid_argument) << arguments[0];
    }
}

// Builds the flags to compare with a configuration's protectedSectors. Numbers must lie in 0 to
// 18, as the index is not checked; an empty list means that no sector is protected.
std::array<bool, 19> sectorsProtected(std::initializer_list<int> sectors) {
    std::array<bool, 19> list{};
    for (const int sector : sectors) {
        list[static_cast<std::size_t>(sector)] = true;
    }
    return list;
}

// Each instrument of a bench has files of its own, named after its port, and the options for all.
TEST(CommandLine, GivesEachInstrumentOfABenchItsOwnFiles) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> flash, data, trace;  // for COM3, COM4 and COM5
    };
    // The first case takes the default names: flash and data files go into the folder with the
    // port in their names, and no trace is written. In the second, {port} is replaced wherever it
    // stands, so {port}/d_{port} becomes COM3/d_COM3, and a relative path is kept as given without
    // the folder in front.
    const std::vector<Case> cases = {
        {{},
         {"/w/KL720_flash_COM3.bin", "/w/KL720_flash_COM4.bin", "/w/KL720_flash_COM5.bin"},
         {"/w/KL720_data_COM3.bin", "/w/KL720_data_COM4.bin", "/w/KL720_data_COM5.bin"},
         {"", "", ""}},
        {{"--flash", "img/{port}.bin", "--data", "{port}/d_{port}", "--trace", "/t/{port}.txt"},
         {"img/COM3.bin", "img/COM4.bin", "img/COM5.bin"},
         {"COM3/d_COM3", "COM4/d_COM4", "COM5/d_COM5"},
         {"/t/COM3.txt", "/t/COM4.txt", "/t/COM5.txt"}},
    };
    for (const Case& c : cases) {
        // Ports count up from the one given, so three instruments from port 3 are COM3, COM4 and
        // COM5 at indexes 0 to 2. The identification and the power cycle option stand here to show
        // that options for all reach each of them.
        std::vector<std::string> arguments = {"--folder",          "/w", "--port",  "3",
                                              "--instruments",     "3",  "--ident", "C5",
                                              "--auto-power-cycle"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const SimulatorOptions options = parseCommandLine(arguments);
        EXPECT_EQ(options.portNumber, 3);
        ASSERT_EQ(options.instruments.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const InstrumentConfig& config = options.instruments[i];
            EXPECT_EQ(config.flashImagePath, c.flash[i]);
            EXPECT_EQ(config.dataPath, c.data[i]);
            EXPECT_EQ(config.tracePath, c.trace[i]);
            EXPECT_EQ(config.identificationByte, 0xC5) << i;
            EXPECT_TRUE(config.autoPowerCycle) << i;
        }
    }
    // The last link a bench may take is COM99, and it may take it.
    EXPECT_EQ(parseCommandLine({"--port", "84", "--instruments", "16"}).instruments.size(), 16u);
}

// After --for N the options about how an instrument answers go to COMN alone, on top of those for
// all: faults are added, the rest take the place of what was given for all.
TEST(CommandLine, ScopesAnInstrumentsOptionsToOnePortAfterFor) {
    // The order of the arguments matters here. What stands before the first --for is for all four
    // instruments; what follows belongs to the port named last. Port 3 is named twice with port 4
    // in between, so its settings have to be kept and continued, not started afresh.
    const SimulatorOptions options = parseCommandLine({"--instruments",
                                                       "4",
                                                       "--auto-power-cycle",
                                                       "--ident",
                                                       "C5",
                                                       "--fault",
                                                       "UnprotectAnswer:Silent",
                                                       "--for",
                                                       "3",
                                                       "--fault",
                                                       "EraseAnswer:11:Silent",
                                                       "--ident",
                                                       "AA",
                                                       "--for",
                                                       "4",
                                                       "--protect",
                                                       "5",
                                                       "--for",
                                                       "3",
                                                       "--erase-ms",
                                                       "9"});
    ASSERT_EQ(options.instruments.size(), 4u);
    // The fault given for all stays at index 0 even on COM3, which adds one of its own after it.
    for (const InstrumentConfig& config : options.instruments) {
        EXPECT_TRUE(config.autoPowerCycle);
        ASSERT_FALSE(config.faults.empty());
        EXPECT_EQ(config.faults[0].step, Step::UnprotectAnswer);
    }
    // No port is given, so the links start at COM1 and COMn stands at index n - 1.
    const InstrumentConfig& com1 = options.instruments[0];
    const InstrumentConfig& com3 = options.instruments[2];
    const InstrumentConfig& com4 = options.instruments[3];
    EXPECT_EQ(options.instruments[1].identificationByte, 0xC5);
    EXPECT_EQ(com1.faults.size(), 1u);
    // 5 is the default, which shows that the 9 given for COM3 did not spread to its neighbours.
    EXPECT_EQ(com1.eraseMs, 5u);
    EXPECT_EQ(com1.protectedSectors, sectorsProtected({}));
    EXPECT_EQ(com3.identificationByte, 0xAA);
    EXPECT_EQ(com3.eraseMs, 9u) << "a second --for 3 goes on with the same instrument";
    ASSERT_EQ(com3.faults.size(), 2u);
    EXPECT_EQ(com3.faults[1].step, Step::EraseAnswer);
    EXPECT_EQ(com3.faults[1].index, 11);
    EXPECT_EQ(com4.identificationByte, 0xC5);
    EXPECT_EQ(com4.protectedSectors, sectorsProtected({5}));
    EXPECT_EQ(com4.faults.size(), 1u);
    EXPECT_EQ(com4.eraseMs, 5u);
}

// Each refusal names what is wrong, so that the person at the command line can mend it.
TEST(CommandLine, RefusesABenchThatCannotBe) {
    // Each case pairs the arguments with a part of the message they must produce. Paths are
    // compared after they are resolved: x/COM1/../f and x/COM2/../f both come down to x/f and
    // would be one file, although the port is in each name. A clash between the flash image and
    // the data file of the same instrument counts as well. Three links from port 98 would end at
    // 98 + 3 - 1 = 100, one past the last.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--instruments", "0"}, "--instruments takes 1 to 16"},
        {{"--instruments", "17"}, "--instruments takes 1 to 16"},
        {{"--instruments", "two"}, "--instruments does not take \"two\""},
        {{"--port", "98", "--instruments", "3"}, "would link up to COM100"},
        {{"--instruments", "2", "--flash", "f.bin"}, "--flash \"f.bin\" would be one file"},
        {{"--instruments", "2", "--data", "d.bin"}, "--data \"d.bin\" would be one file"},
        {{"--instruments", "2", "--trace", "t.txt"}, "--trace \"t.txt\" would be one file"},
        {{"--instruments", "2", "--flash", "a{port}", "--data", "a{port}"},
         "aCOM1 would be both the flash image of COM1 and the data file of COM1"},
        {{"--instruments", "2", "--flash", "x/{port}/../f"},
         "would be both the flash image of COM1 and the flash image of COM2"},
        {{"--instruments", "3", "--for", "4"}, "--for 4 names no instrument of this run"},
        {{"--port", "2", "--instruments", "3", "--for", "1"},
         "--for 1 names no instrument of this run, which links COM2 to COM4"},
        {{"--for", "2"}, "--for 2 names no instrument"},
        {{"--for", "0"}, "--for 0 names no instrument"},
        {{"--instruments", "2", "--for"}, "--for needs a value"},
        {{"--instruments", "2", "--for", "2", "--folder", "x"},
         "--folder is about the whole run: give it before the first --for"},
        {{"--instruments", "2", "--for", "2", "--port", "3"}, "--port is about the whole run"},
        {{"--instruments", "2", "--for", "2", "--instruments", "3"},
         "--instruments is about the whole run"},
        {{"--instruments", "2", "--for", "2", "--flash", "f{port}"},
         "--flash is about the whole run"},
        {{"--instruments", "2", "--for", "1", "--exit-after", "5"},
         "--exit-after is about the whole run"},
    };
    for (const auto& [arguments, expected] : cases) {
        // ADD_FAILURE() does not leave the test, so the remaining cases still run after one that
        // was wrongly accepted.
        try {
            parseCommandLine(arguments);
            ADD_FAILURE() << "taken: " << ::testing::PrintToString(arguments);
        } catch (const std::invalid_argument& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(expected), std::string::npos)
                << refusal.what();
        }
    }
}

#ifdef KL720SIM_PATH
// Turns a wait status into the exit status. A program that was killed by a signal gives -1, which
// no test expects, so it cannot pass for a normal end.
int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

// lstat() looks at the link itself. Once the simulator has ended, its device is gone and a link
// left behind would point nowhere; stat() would follow it, fail and hide the leftover.
bool entryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Waits until the program has written a line, then returns it without its newline. The text is
// empty at the end of the output. For a line that holds nothing but a newline, find_last_not_of()
// gives npos, and npos + 1 wraps to 0, so everything is erased. A line longer than 255 characters
// comes back in pieces over several calls.
std::string firstLineOf(FILE* program) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, program) == nullptr) {
        return {};
    }
    std::string text(line);
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

TEST(SimulatorProgram, ExplainsItselfWithHelp) {
    // The path and the argument are joined at compile time, which works because KL720SIM_PATH is a
    // string literal.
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
    // This blocks until the simulator has printed its device path, so the link is looked up only
    // once the program is up.
    ASSERT_NE(std::fgets(firstLine, sizeof firstLine, program), nullptr);
    std::string devicePath(firstLine);
    devicePath.erase(devicePath.find_last_not_of("\n") + 1);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.file("COM2")).string(), devicePath);
    {
        RawPcPort pc(devicePath, 115200);
        // Any byte but 00h is a violation for an instrument that waits for the zero byte. It gets
        // no answer, so the read has to run into its time limit. The inner block closes the port
        // before the output is read to its end.
        pc.write(0x42);  // not the zero byte
        EXPECT_FALSE(pc.read(200).has_value());
    }
    std::string rest;
    char buffer[512];
    // The loop ends when the simulator closes its output, which --exit-after 1 brings about
    // without a signal.
    while (std::fgets(buffer, sizeof buffer, program)) {
        rest += buffer;
    }
    // One violation is enough for status 1, although the program ran to its planned end.
    EXPECT_EQ(statusOf(::pclose(program)), 1) << rest;
    EXPECT_NE(rest.find("Summary: 1 violation:"), std::string::npos) << rest;
    EXPECT_NE(rest.find("received 42h while waiting for the zero byte"), std::string::npos) << rest;
    EXPECT_FALSE(entryExists(scratch.file("COM2"))) << "the link outlived the simulator";
}

// The simulator started as a shell starts it, its output on a pipe.
struct RunningSimulator {
    pid_t pid = 0;  // 0: it did not start
    FILE* output = nullptr;
};

// Starts the simulator with its standard output on a pipe and returns its process id with the
// reading end. The caller must pass the result to waitForEnd() or endWith(), which close the
// stream and collect the process. The options are taken by value because posix_spawn() wants
// pointers to writable characters. On failure the test is marked as failed and the pid is 0.
RunningSimulator spawnSimulator(std::vector<std::string> options) {
    int output[2];
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the writing end becomes standard output; after that both original descriptors
    // are closed, so that the child keeps no spare copy of the pipe. Standard error is left as it
    // is.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    std::string path = KL720SIM_PATH;
    // Whatever this process ignores or blocks, the simulator gets the signals as a shell would
    // give them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, ended;
    sigemptyset(&none);
    sigemptyset(&ended);
    sigaddset(&ended, SIGINT);
    sigaddset(&ended, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ended);
    // Without these flags posix_spawn() would ignore the mask and the default set prepared above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The first argument is the program's own path by convention. The pointers lead into path and
    // options, which both live until the function returns.
    std::vector<char*> arguments = {path.data()};
    for (std::string& option : options) {
        arguments.push_back(option.data());
    }
    // The argument list has to end with a null pointer.
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, path.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // The parent closes its own writing end next. As long as it held one, reading the pipe would
    // never come to an end, even after the simulator has gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        ADD_FAILURE() << "the simulator did not start";
        return {};
    }
    return {child, ::fdopen(output[0], "r")};
}

// Reads the rest of the output into `rest` and returns the exit status.
int waitForEnd(RunningSimulator& simulator, std::string& rest) {
    // The output is read to its end before waiting for the process. The other way round, a
    // simulator blocked on a full pipe could never finish, and both sides would wait for ever. The
    // character stays an int until it has been compared with EOF, so that a byte of FFh is not
    // taken for the end.
    for (int c = std::fgetc(simulator.output); c != EOF; c = std::fgetc(simulator.output)) {
        rest.push_back(static_cast<char>(c));
    }
    std::fclose(simulator.output);
    int status = 0;
    // This also releases the ended process, so it can be done only once for each simulator.
    if (::waitpid(simulator.pid, &status, 0) != simulator.pid) {
        return -1;
    }
    return statusOf(status);
}

// Sends the signal, then waits for the end and returns the exit status; the remaining output is
// dropped. A status of 0 means that the simulator caught the signal and ended by itself, since
// death by the signal would give -1.
int endWith(RunningSimulator& simulator, int signal) {
    ::kill(simulator.pid, signal);
    std::string rest;
    return waitForEnd(simulator, rest);
}

// Ended by a signal, the simulator removes its link too.
TEST(SimulatorProgram, TakesItsLinkAlongWhenASignalEndsIt) {
    for (const int signal : {SIGINT, SIGTERM}) {
        ScratchFolder scratch;
        RunningSimulator simulator = spawnSimulator({"--folder", scratch.path()});
        ASSERT_NE(simulator.pid, 0);
        ASSERT_NE(simulator.output, nullptr);
        // Waiting for the first line also keeps the signal from arriving while the program is
        // still starting.
        const std::string devicePath = firstLineOf(simulator.output);
        EXPECT_EQ(std::filesystem::read_symlink(scratch.file("COM1")).string(), devicePath);
        EXPECT_EQ(endWith(simulator, signal), 0) << "signal " << signal;
        EXPECT_FALSE(entryExists(scratch.file("COM1"))) << "signal " << signal;
    }
}

// One simulator plays a bench: each instrument on its own device, linked as its own port, answering
// the zero byte with its own identification byte.
TEST(SimulatorProgram, PlaysABenchOfInstrumentsEachOnItsOwnPort) {
    ScratchFolder scratch;
    RunningSimulator simulator = spawnSimulator(
        {"--folder", scratch.path(), "--instruments", "3", "--for", "2", "--ident", "AA"});
    ASSERT_NE(simulator.pid, 0);
    ASSERT_NE(simulator.output, nullptr);
    std::vector<std::string> devicePaths;
    // The device paths come first in the output, one line each in the order of the ports, before
    // any other text.
    for (int port = 1; port <= 3; ++port) {
        devicePaths.push_back(firstLineOf(simulator.output));
    }
    // Only the middle instrument was given AAh with --for 2; its neighbours answer with the
    // default D5h.
    const std::vector<std::uint8_t> identifications = {0xD5, 0xAA, 0xD5};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string link = scratch.file("COM" + std::to_string(i + 1));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), devicePaths[i]);
        EXPECT_TRUE(std::filesystem::exists(
            scratch.file("KL720_flash_COM" + std::to_string(i + 1) + ".bin")));
        // The line as the programs set it: 9600 bit/s, 8 data bits, no parity, two stop bits.
        RawPcPort pc(link, 9600);
        // The port is opened through the link, so the answer shows that each link leads to the
        // instrument with the matching settings.
        pc.write(0x00);
        EXPECT_EQ(pc.read(1000), std::optional<std::uint8_t>(identifications[i])) << link;
    }
    // Three different devices: no two links share one.
    EXPECT_NE(devicePaths[0], devicePaths[1]);
    EXPECT_NE(devicePaths[1], devicePaths[2]);
    EXPECT_NE(devicePaths[0], devicePaths[2]);
    // The zero byte is what each instrument was waiting for, so there is no violation and the
    // status is 0.
    EXPECT_EQ(endWith(simulator, SIGTERM), 0);
    for (const char* port : {"COM1", "COM2", "COM3"}) {
        EXPECT_FALSE(entryExists(scratch.file(port))) << port << " outlived the simulator";
    }
}

// On a bench, what one instrument saw is told with its port, and one violation anywhere makes the
// exit status 1.
TEST(SimulatorProgram, NamesThePortOfEachViolationOnABench) {
    ScratchFolder scratch;
    RunningSimulator simulator = spawnSimulator(
        {"--folder", scratch.path(), "--port", "5", "--instruments", "2", "--exit-after", "1"});
    ASSERT_NE(simulator.pid, 0);
    ASSERT_NE(simulator.output, nullptr);
    // Both device lines have to be taken off the output first, in port order: COM5, then COM6.
    // Only the second is used for the wrong byte, so COM5 must stay without a violation.
    const std::string com5Device = firstLineOf(simulator.output);
    const std::string com6Device = firstLineOf(simulator.output);
    EXPECT_EQ(std::filesystem::read_symlink(scratch.file("COM6")).string(), com6Device);
    {
        RawPcPort pc(com6Device, 9600);
        pc.write(0x42);  // not the zero byte
        EXPECT_FALSE(pc.read(200).has_value());
    }
    std::string rest;
    EXPECT_EQ(waitForEnd(simulator, rest), 1) << rest;
    EXPECT_NE(rest.find("KL720 simulator on " + com5Device + ", linked as " + scratch.path() +
                        "/COM5; flash image " + scratch.path() + "/KL720_flash_COM5.bin"),
              std::string::npos)
        << rest;
    // The newline in front ties the match to the start of a line. The violation is told twice,
    // once as it happens and once more in the summary at the end.
    EXPECT_NE(
        rest.find("\nCOM6: VIOLATION: ROM loader: received 42h while waiting for the zero byte"),
        std::string::npos)
        << rest;
    EXPECT_NE(rest.find("Summary: 1 violation:\n  - COM6: ROM loader: received 42h"),
              std::string::npos)
        << rest;
    EXPECT_EQ(rest.find("COM5: VIOLATION"), std::string::npos) << rest;
    EXPECT_FALSE(entryExists(scratch.file("COM5")));
    EXPECT_FALSE(entryExists(scratch.file("COM6")));
}

// A file of the link's name is no link of anybody's: the simulator leaves it and stops at once.
TEST(SimulatorProgram, RefusesToReplaceAFileNamedLikeItsPort) {
    ScratchFolder scratch;
    writeText(scratch.file("COM2"), "notes");
    // popen() passes on standard output only, so 2>&1 adds the error message to the text that is
    // read.
    const std::string command = std::string(KL720SIM_PATH) + " --folder " + scratch.path() +
                                " --port 2 --exit-after 1 2>&1";
    FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, program)) {
        text += buffer;
    }
    EXPECT_EQ(statusOf(::pclose(program)), 2) << text;
    // The whole output is compared, so not even a device path may have been printed before the
    // refusal. Status 2 sets it apart from a run that ended with violations.
    EXPECT_EQ(text, "kl720sim: will not replace " + scratch.file("COM2") +
                        ": it is a regular file, not a symbolic link\n");
    EXPECT_EQ(readText(scratch.file("COM2")), "notes");
    EXPECT_FALSE(entryExists(scratch.file("KL720_flash.bin"))) << "it went on before refusing";
}

// A file in the way of any link of a bench stops the simulator before it links or makes anything.
TEST(SimulatorProgram, RefusesABenchWhenAFileIsInTheWayOfOneOfItsLinks) {
    ScratchFolder scratch;
    // The file stands in the way of the last link. A simulator that checked each link only when it
    // came to make it would already have made COM1 and COM2 by then.
    writeText(scratch.file("COM3"), "notes");
    const std::string command = std::string(KL720SIM_PATH) + " --folder " + scratch.path() +
                                " --instruments 3 --exit-after 1 2>&1";
    FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, program)) {
        text += buffer;
    }
    EXPECT_EQ(statusOf(::pclose(program)), 2) << text;
    EXPECT_EQ(text, "kl720sim: will not replace " + scratch.file("COM3") +
                        ": it is a regular file, not a symbolic link\n");
    EXPECT_EQ(readText(scratch.file("COM3")), "notes");
    // COM1 and COM2 were free and still must not exist, and neither may the files of the first
    // instrument.
    for (const char* made : {"COM1", "COM2", "KL720_flash_COM1.bin", "KL720_data_COM1.bin"}) {
        EXPECT_FALSE(entryExists(scratch.file(made))) << made << ": it went on before refusing";
    }
}
#endif

}  // namespace
}  // namespace kl720::sim::test
