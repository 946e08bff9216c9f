#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/console/console_bench.h"

// A bench of four simulated KL720s on COM1 to COM4 of the working folder, each with its own flash
// image and data, for kl720 run with several --port; and what its plain output must be.

namespace kl720::test {

using Content = std::map<std::uint32_t, std::uint8_t>;

inline constexpr int kBench = 4;

inline std::string portName(int n) {
    return "COM" + std::to_string(n);
}

// A short application in three sectors, the last one past sector 11's long erase.
inline Content benchApplication() {
    Content content;
    for (const std::uint32_t start : {0x00200u, 0x80000u, 0xF0100u}) {
        for (std::uint32_t i = 0; i < 48; ++i) {
            content[start + i] = static_cast<std::uint8_t>((start >> 16) + i * 7);
        }
    }
    return content;
}

// "Fabrication" erases every sector, then writes the application.
inline Bytes flashAfterFabrication(const Content& content) {
    Bytes flash(kFlashBytes, 0xFF);
    for (const auto& [address, byte] : content) {
        flash[address] = byte;
    }
    return flash;
}

// The port a plain output line belongs to: "COM2: ..." or the table's "COM2   4.9 s  réussi".
inline std::optional<int> lineOwner(const std::string& line) {
    for (int n = 1; n <= kBench; ++n) {
        if (line.starts_with(portName(n) + ":") || line.starts_with(portName(n) + " ")) {
            return n;
        }
    }
    return std::nullopt;
}

// Every line of plain output is whole and belongs to one instrument, but for the batch's first and
// last lines, which name the command.
inline void expectUnmixedLines(const std::string& out, const std::string& command) {
    for (const std::string& line : linesOf(out)) {
        const std::optional<int> owner = lineOwner(line);
        if (!owner) {
            EXPECT_TRUE(line.starts_with("kl720 " + command + ": "))
                << "a line of no port: " << line;
            continue;
        }
        for (int other = 1; other <= kBench; ++other) {
            if (other != *owner) {
                EXPECT_EQ(line.find(portName(other)), std::string::npos)
                    << "the line of " << portName(*owner) << " holds " << portName(other) << ": "
                    << line;
            }
        }
    }
}

// The table's row of instrument n.
inline std::string tableRow(const std::string& out, int n) {
    for (const std::string& line : linesOf(out)) {
        if (line.starts_with(portName(n) + " ")) {
            return line;
        }
    }
    return "";
}

// Four KL720s on COM1 to COM4, each with its own flash image and data, at 115200 bit/s.
class BatchBench : public ConsoleBench {
  public:
    BatchBench() {
        for (int n = 1; n <= kBench; ++n) {
            writeBytes(flashOf(n), untouchedFlash());
            writeBytes(dataOf(n), otherData(static_cast<unsigned>(n)));
            configs[n].flashImagePath = flashOf(n);
            configs[n].dataPath = dataOf(n);
            configs[n].eraseMs = 2;
            configs[n].eraseMsSector11 = 5;
        }
    }

    void startBench() {
        for (int n = 1; n <= kBench; ++n) {
            bench[n] = std::make_unique<sim::Instrument>(configs[n]);
            bench[n]->linkAsPort(folder.path(), n);
            bench[n]->start();
        }
    }

    // The instruments stopped: their files are whole.
    void stopBench() {
        for (int n = 1; n <= kBench; ++n) {
            bench[n]->stop();
        }
    }

    // "Fabrication" of the bench's application to every instrument at once. The instruments are
    // stopped after it, so that their flash images are whole.
    ConsoleResult flashEveryInstrument() {
        sim::writeHexFile(folder.file("short.h86"), benchApplication());
        startBench();
        ConsoleResult result = run(withEveryPort({"flash", "--type", "fabrication", "short.h86"}));
        stopBench();
        return result;
    }

    // A flash of every instrument that succeeded, as a script sees it and byte for byte.
    void expectEveryInstrumentFlashed(const ConsoleResult& result) {
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(lastLine(result.out).rfind("kl720 flash: 4 instruments sur 4 réussis en ", 0), 0u)
            << result.out;
        expectUnmixedLines(result.out, "flash");
        for (int n = 1; n <= kBench; ++n) {
            EXPECT_TRUE(readBytes(flashOf(n)) == flashAfterFabrication(benchApplication()))
                << portName(n);
            EXPECT_NE(tableRow(result.out, n).find(" s  réussi"), std::string::npos) << result.out;
        }
    }

    std::vector<std::string> withEveryPort(std::vector<std::string> arguments) {
        for (int n = 1; n <= kBench; ++n) {
            arguments.insert(arguments.begin() + 1, {"--port", portName(kBench + 1 - n)});
        }
        return arguments;
    }

    std::string flashOf(int n) const { return folder.file("flash" + std::to_string(n) + ".bin"); }
    std::string dataOf(int n) const { return folder.file("data" + std::to_string(n) + ".bin"); }
    std::string imageFile(int n) const { return folder.file("KL720_" + portName(n) + ".sav"); }

    std::array<sim::InstrumentConfig, kBench + 1> configs;
    std::array<std::unique_ptr<sim::Instrument>, kBench + 1> bench;
};

}  // namespace kl720::test
