#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doubles/test_files.h"
#include "simulator/instrument/instrument.h"
#include "simulator/pty/raw_pc_port.h"
#include "tests/support/pty_peer.h"

namespace kl720::sim::test {

using ScratchFolder = kl720::test::TempFolder;
using kl720::test::readBytes;
using kl720::test::readText;
using kl720::test::writeBytes;
using kl720::test::writeText;

// One record of a ".h86" file, read strictly: `problems` names every deviation from the format
// that the PC's reader takes (upper-case digits, CR LF, checksums).
struct HexRecord {
    std::uint8_t type = 0;
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
    std::uint8_t checksum = 0;
};
struct HexFile {
    std::vector<HexRecord> records;
    std::vector<std::string> problems;
    std::string text;
};
HexFile readHexFile(const std::string& path);

// The frame the PC sends for a record and the reply it expects, straight from the wire format.
struct WireFrame {
    std::vector<std::uint8_t> bytes;
    std::uint8_t expectedReply = 0;
};
WireFrame frameFor(const HexRecord& record);

// An instrument whose files live in a scratch folder, with a bare PC end on its line.
class SimulatorTest : public ::testing::Test {
  protected:
    SimulatorTest();

    // No pacing, short erase times, flash image and data file in the scratch folder. The test
    // plays the PC's bytes at its own speed, without the PC's pauses, so those are not guarded.
    InstrumentConfig quickConfig() const;
    void startInstrument(InstrumentConfig config);
    void startInstrument() { startInstrument(quickConfig()); }

    // Throw std::runtime_error when the instrument does not answer as expected, so that a test
    // stops at the first wrong answer with a message.
    void expectAnswer(const std::vector<std::uint8_t>& sent, std::uint8_t expected,
                      int timeoutMs = 1000);
    // True when nothing comes within `ms`.
    bool staysSilent(int ms = 200);
    void bringUpLoader(const std::vector<std::uint8_t>& stage2);
    void streamFile(const std::string& path);
    void startFlashMonitor();  // reads the 19 protection bytes into protectionBytes
    void startBackupMonitor();
    std::string violationsText() const;

    ScratchFolder scratch;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<RawPcPort> pc;
    std::vector<std::uint8_t> protectionBytes;
};

}  // namespace kl720::sim::test
