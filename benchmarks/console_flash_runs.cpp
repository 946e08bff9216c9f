/*
 * Finds the console programs to measure and times one flash run of such a program against a
 * simulated instrument. A run counts only if the program exits with 0, the instrument reaches its
 * finished phase and no violation was recorded. Otherwise the details and the program's output go
 * to the standard error and no cost is returned.
 */
#include "benchmarks/console_flash_runs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "benchmarks/child_run.h"
#include "doubles/test_files.h"

namespace kl720::bench {

namespace {

// How long the instrument may take to see the end-of-file frame that the program does not wait
// for.
constexpr unsigned kLastFrameMs = 2000;

// What the program wrote, if it got as far as writing anything.
void showOutput(const std::string& path) {
    const std::vector<std::uint8_t> output = test::readBytesIfPresent(path);
    const std::string text(output.begin(), output.end());
    std::fprintf(stderr, "%s", text.c_str());
}

std::optional<std::string> existingFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    return path.string();
}

std::optional<std::string> linuxConsole() {
    // A set variable decides alone: if it names no regular file the result is none, without
    // falling back to the build folder.
    if (const char* named = std::getenv("KL720_CONSOLE")) {
        return existingFile(named);
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    // Two parents up from the executable: build/benchmarks/x leads to build/console/kl720.
    return existingFile(self.parent_path().parent_path() / "console" / "kl720");
}

}  // namespace

std::vector<ConsoleProgram> consolePrograms() {
    // The Linux console is listed first even when its path is missing, so the list is never empty
    // and callers may take front() and print whenMissing.
    std::vector<ConsoleProgram> programs{
        {"console", linuxConsole(), "build the kl720 target or name it in KL720_CONSOLE"}};
    // Listed only when the variable is set; a wrong path still gives an entry, with its
    // explanation.
    if (const char* wine = std::getenv("KL720_WINE_CONSOLE")) {
        programs.push_back({"kl720.exe under Wine", existingFile(wine),
                            std::string("KL720_WINE_CONSOLE names no file: ") + wine});
    }
    return programs;
}

std::optional<RunCost> consoleFlashRun(const std::string& program, const std::string& folder,
                                       const sim::InstrumentConfig& config,
                                       const std::string& application, unsigned bitsPerSecond,
                                       double limitSeconds) {
    sim::Instrument instrument(config);
    instrument.start();
    const std::string outputPath = folder + "/console_output.txt";
    // The cost is measured inside runChild, so neither the instrument's start nor the wait for its
    // last frame counts in it.
    const ChildRun run =
        runChild({program, "flash", "--quiet", "--port", instrument.devicePath(), "--speed",
                  std::to_string(bitsPerSecond), "--type", "fabrication", application},
                 folder, outputPath, limitSeconds);
    // The program may exit before the instrument has handled the last frame, so this wait must
    // precede stop().
    const bool instrumentDone =
        instrument.waitForPhase(sim::Instrument::Phase::Finished, kLastFrameMs);
    instrument.stop();
    if (run.status != 0 || !instrumentDone || !instrument.violations().empty()) {
        std::fprintf(stderr, "console run: exit status %d, instrument %s\n", run.status,
                     std::string(sim::phaseName(instrument.phase())).c_str());
        showOutput(outputPath);
        for (const std::string& violation : instrument.violations()) {
            std::fprintf(stderr, "violation: %s\n", violation.c_str());
        }
        return std::nullopt;
    }
    return run.cost;
}

}  // namespace kl720::bench
