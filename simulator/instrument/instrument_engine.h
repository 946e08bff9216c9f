#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simulator/guard/pause_guard.h"
#include "simulator/guard/violation_log.h"
#include "simulator/instrument/instrument_config.h"
#include "simulator/instrument/instrument_phase.h"
#include "simulator/instrument/instrument_record_frame.h"
#include "simulator/memory/data_memory.h"
#include "simulator/memory/flash_memory.h"
#include "simulator/pty/pseudo_terminal.h"
#include "simulator/wire/instrument_line.h"
#include "simulator/wire/run_control.h"
#include "simulator/wire/wire_trace.h"

namespace kl720::sim {

// The instrument behind `Instrument`: one thread that plays the ROM loader, the loader stages and
// the monitors as plain sequential code, the way the instrument's own firmware runs.
class InstrumentEngine {
  public:
    using Phase = InstrumentPhase;

    explicit InstrumentEngine(InstrumentConfig config);
    ~InstrumentEngine();

    PseudoTerminal& terminal() { return terminal_; }
    void start();
    void stop();
    void powerCycle();
    void setFaults(std::vector<Fault> faults);

    std::vector<std::string> violations() const { return violations_.all(); }
    std::vector<std::uint8_t> receivedByMonitor() const;
    std::map<std::uint32_t, std::uint8_t> loadedByLoader() const;
    Phase phase() const;
    bool waitForPhase(Phase p, unsigned timeoutMs) const;

  private:
    enum class Monitor { Flash, Backup };
    // A zero byte while idle, taken as the operator's power cycle; the zero byte is used up.
    struct AutoPowerUp {};

    // The thread and its sessions (one session per power-up).
    void run();
    void powerUp(const std::string& why, bool keepLine);
    [[noreturn]] void session(bool zeroAlreadyTaken);
    [[noreturn]] void endSession(const std::string& why);

    // The wire, as every part of the instrument uses it.
    std::uint8_t receive();
    std::vector<std::uint8_t> receive(std::size_t count);
    // `count` bytes whose first one the PC sends after a pause.
    std::vector<std::uint8_t> receive(std::size_t count, const PauseBefore& pause);
    std::uint8_t receiveWhileIdle();
    // Reports the byte just received when it is the PC's first after an answer and came before
    // the PC's pause there was over.
    void checkPause(const PauseBefore& pause);
    std::uint8_t taken(std::uint8_t byte);
    // Sends `value` unless a fault says otherwise; false when a fault stops all sending.
    bool answer(Step step, int index, std::uint8_t value);
    int nextOccurrence(Step step);
    void violation(const std::string& text);
    void violationOnce(const std::string& key, const std::string& text);
    void note(const std::string& text);
    void setPhase(Phase phase);
    void startMonitor(Phase phase);

    // ROM loader, stage 1 and stage 2 (bootstrap_loader.cpp).
    void awaitZeroByte();
    std::optional<Monitor> takeLoaderStages();
    void loadMonitor();

    // Flash monitor (flash_monitor.cpp).
    [[noreturn]] void runFlashMonitor();
    void sendProtectionBytes();
    void awaitUnprotectCommand();
    void eraseSectors();
    void writeFlash();
    void programFrame(const ReceivedFrame& frame, std::uint32_t pageBase);

    // Backup monitor (backup_monitor.cpp).
    [[noreturn]] void runBackupMonitor();
    void awaitStartByte();
    void sendBackup();
    void takeRestore();

    const InstrumentConfig config_;
    PseudoTerminal terminal_;
    WireTrace trace_;
    RunControl control_;
    ViolationLog violations_;
    InstrumentLine line_;
    FlashMemory flash_;
    DataMemory data_;

    mutable std::mutex faultsMutex_;
    std::vector<Fault> faults_;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable phaseChanged_;
    Phase phase_ = Phase::RomLoader;
    bool monitorRunning_ = false;
    std::vector<std::uint8_t> receivedByMonitor_;
    std::map<std::uint32_t, std::uint8_t> loaded_;

    // Only the instrument's thread touches these.
    std::map<Step, int> occurrences_;
    int powerUps_ = 1;
    // The ROM loader measures the line rate on the zero byte; the loader stages and the monitors
    // keep it until the next power-up. 0: not measured yet.
    unsigned sessionRate_ = 0;
    bool startedBefore_ = false;
    // Whether a Late fault held an answer back since the last byte received, and between the
    // byte before it and that byte.
    bool answerHeldBack_ = false;
    bool heldBackBeforeLastByte_ = false;

    std::thread thread_;
};

}  // namespace kl720::sim
