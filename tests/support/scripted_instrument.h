#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/faults/answer_step.h"
#include "simulator/faults/fault_kind.h"
#include "tests/support/scripted_port.h"

namespace kl720::test {

// An index that matches every time the answer is given; an answer given once in a session has
// index 0.
inline constexpr int kEveryTime = -1;

// What happens in place of one answer, with the simulator's meaning of each kind: a silent byte
// of the backup stream is left out and the stream goes on, StopSending ends it there. A late byte
// holds back every byte after it as well.
struct Fault {
    sim::Step step;
    int index;
    sim::FaultKind kind;
    std::uint8_t wrongByte = 0;
    std::uint32_t lateMs = 0;
};

// Where a fault strikes, read as a sentence: faultAt(sim::Step::EraseAnswer, 11).late(9000).
struct FaultAt {
    sim::Step step;
    int index;

    Fault silent() const { return {step, index, sim::FaultKind::Silent}; }
    Fault wrong(std::uint8_t byte) const { return {step, index, sim::FaultKind::WrongByte, byte}; }
    Fault late(std::uint32_t ms) const { return {step, index, sim::FaultKind::Late, 0, ms}; }
    Fault stopSending() const { return {step, index, sim::FaultKind::StopSending}; }
};

inline FaultAt faultAt(sim::Step step, int index = kEveryTime) {
    return {step, index};
}

// The flash monitor reports the sector protected: its number with bit 7 set.
inline Fault protectedSector(int sector) {
    return {sim::Step::ProtectionBytes, sector, sim::FaultKind::Protected};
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
    // Gives the answer as the faults leave it; false when the instrument stops sending.
    bool reply(sim::Step step, int index, std::uint8_t byte);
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
