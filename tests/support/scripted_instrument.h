#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scripted_port.h"

namespace kl720::test {

// The answers of the instrument that a test can spoil, with what their index counts; an answer
// given once in a session has index 0.
enum class Answer {
    Identification,  // D5h to the zero byte
    Stage1,          // 22h
    Stage2,          // 55h
    LoaderFrame,     // index: frame number from 0 in the monitor loading
    Protection,      // index: sector
    Unprotect,       // 06h
    Erase,           // index: sector
    WriteFrame,      // index: frame number from 0 in the flash write
    BackupEcho,      // 53h
    BackupStream,    // index: position 0 to 8703 in the image stream
    RestoreEcho,     // 72h
    RestoreGroup,    // index: group 0 to 511
};

// An index that matches every time the answer is given.
inline constexpr int kEveryTime = -1;

// What happens in place of one answer. A silent byte of the backup stream ends the stream: the
// instrument sends nothing more. A late byte holds back every byte after it as well.
struct Fault {
    enum class Kind { Silent, Wrong, Late };
    Answer answer;
    int index;
    Kind kind;
    std::uint8_t wrongByte = 0;
    std::uint32_t lateMs = 0;
};

// Where a fault strikes, read as a sentence: faultAt(Answer::Erase, 11).late(9000).
struct FaultAt {
    Answer answer;
    int index;

    Fault silent() const { return {answer, index, Fault::Kind::Silent}; }
    Fault wrong(std::uint8_t byte) const { return {answer, index, Fault::Kind::Wrong, byte}; }
    Fault late(std::uint32_t ms) const { return {answer, index, Fault::Kind::Late, 0, ms}; }
};

inline FaultAt faultAt(Answer answer, int index = kEveryTime) {
    return {answer, index};
}

// The flash monitor reports the sector protected: its number with bit 7 set.
inline Fault protectedSector(int sector) {
    return faultAt(Answer::Protection, sector).wrong(static_cast<std::uint8_t>(sector | 0x80));
}

// A KL720 powered up in bootstrap mode, played from the writes a ScriptedPort gets: the ROM
// loader, stage 1, stage 2 and its record frames, then the flash or the backup monitor that the
// stage-2 variant selects. Each write is taken whole (a frame is one write), and every answer
// arrives at once on the fake clock unless a fault says otherwise. Whatever the real instrument
// would not have taken is written down in `complaints()` and otherwise ignored.
class ScriptedInstrument {
  public:
    static constexpr std::uint32_t kFlashBytes = 0x100000;
    static constexpr std::size_t kDataBytes = 8192;

    // Stage1: stage 1 runs and takes the stage-2 image; Loader: stage 2 takes record frames;
    // Finished: the flash write has ended, or a stage image was refused (the session is over).
    enum class Phase { RomLoader, Stage1, Loader, FlashMonitor, BackupMonitor, Finished };

    explicit ScriptedInstrument(ScriptedPort& port);
    ScriptedInstrument(const ScriptedInstrument&) = delete;
    ScriptedInstrument& operator=(const ScriptedInstrument&) = delete;

    // Set by the test before a run, read after it.
    std::vector<Fault> faults;
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(kFlashBytes, 0xFF);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kDataBytes, 0x00);

    Phase phase() const { return phase_; }
    // Every byte received since the monitor started.
    const std::vector<std::uint8_t>& receivedByMonitor() const { return received_; }
    const std::vector<std::string>& complaints() const { return complaints_; }

  private:
    enum class FlashStep { Unprotect, Erase, Write };
    enum class BackupStep { Command, Start, Restore };

    void take(const std::vector<std::uint8_t>& bytes);
    void takeStage(const std::vector<std::uint8_t>& bytes);
    void takeLoaderFrame(const std::vector<std::uint8_t>& frame);
    void takeFlashMonitor(const std::vector<std::uint8_t>& bytes);
    void takeWriteFrame(const std::vector<std::uint8_t>& frame);
    void takeBackupMonitor(std::uint8_t byte);
    void sendImage();
    // Gives the answer as the faults leave it; false when it stays silent.
    bool reply(Answer answer, int index, std::uint8_t byte);
    void complain(const std::string& what);

    ScriptedPort& port_;
    Phase phase_ = Phase::RomLoader;
    bool zeroSeen_ = false;
    bool backupVariant_ = false;
    FlashStep flashStep_ = FlashStep::Unprotect;
    BackupStep backupStep_ = BackupStep::Command;
    int frameNumber_ = 0;
    int sector_ = 0;
    std::uint32_t pageBase_ = 0;
    std::array<bool, 19> erased_{};
    std::vector<std::uint8_t> group_;
    unsigned groupNumber_ = 0;
    std::vector<std::uint8_t> received_;
    std::vector<std::string> complaints_;
};

}  // namespace kl720::test
