#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backuptool/backup_image.h"
#include "doubles/temp_folder.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/console/console_child.h"

namespace kl720::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kFlashBytes = 0x100000;

// What the flash holds before a run: a pattern without a single FFh, so that an erase or a write
// shows wherever it happened.
inline std::uint8_t untouchedByte(std::uint32_t address) {
    return static_cast<std::uint8_t>(0x5A ^ (address & 0x3F));
}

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
// once started, a simulated KL720 paced at that speed on COM1.
class ConsoleBench : public testing::Test {
  public:
    ConsoleBench() {
        sim::writeSampleFiles(folder.path());
        writeBytes(folder.file("Vits_com.txt"), {'1', '1', '5', '2', '0', '0'});
        Bytes pattern(kFlashBytes);
        for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
            pattern[address] = untouchedByte(address);
        }
        writeBytes(flashImage, pattern);
        config.flashImagePath = flashImage;
        config.dataPath = dataFile;
        config.paceAtLineRate = true;
        config.eraseMs = 2;
        config.eraseMsSector11 = 5;
    }

    void startInstrument() {
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(folder.path(), 1);
        instrument->start();
    }

    ConsoleResult run(const std::vector<std::string>& arguments) {
        return runConsole(folder.path(), arguments);
    }

    TempFolder folder;
    const std::string flashImage = folder.file("flash.bin");
    const std::string dataFile = folder.file("data.bin");
    const std::string image = folder.file("KL720.sav");
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;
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
