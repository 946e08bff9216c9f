#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backuptool/backup_image.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/console/console_child.h"
#include "tests/support/simulator_bench.h"

namespace kl720::test {

using Bytes = std::vector<std::uint8_t>;

// 8192 data bytes unlike the simulator's sample data.
inline Bytes otherData(unsigned seed) {
    Bytes data(kImageDataBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 13 + i / 97 + seed);
    }
    return data;
}

// A working folder as the console finds it at a workshop: the simulator's monitors and
// application, Vits_com.txt at 115200 bit/s (which the console takes as its default speed), and,
// once started, a simulated KL720 paced at that speed on COM1, with a data file of its own.
class ConsoleBench : public SimulatorBench {
  public:
    ConsoleBench() {
        writeBytes(folder.file("Vits_com.txt"), {'1', '1', '5', '2', '0', '0'});
        config.dataPath = dataFile;
    }

    ConsoleResult run(const std::vector<std::string>& arguments) {
        return runConsole(folder.path(), arguments);
    }

    const std::string dataFile = folder.file("data.bin");
    const std::string image = folder.file("KL720.sav");
};

// The last line a run printed on standard output.
inline std::string lastLine(const std::string& out) {
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const std::size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace kl720::test
