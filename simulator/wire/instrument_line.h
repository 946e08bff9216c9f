#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulator/pty/pseudo_terminal.h"
#include "simulator/wire/adapter_latency.h"
#include "simulator/wire/line_clock.h"
#include "simulator/wire/run_control.h"
#include "simulator/wire/wire_trace.h"

namespace kl720::sim {

// The instrument's end of the serial wire: every byte in or out passes here, paced at the line
// rate that the PC set, held back by a USB adapter when there is one, traced, and checked against
// the line settings the instrument expects.
class InstrumentLine {
  public:
    // `complain` receives a short key (to report each problem once) and a sentence.
    using Complaint = std::function<void(const std::string& key, const std::string& text)>;

    // The PC's first byte after one of the instrument's: how long after that byte reached the PC
    // this one was seen coming, or that it was already waiting as that byte went out.
    struct AnswerGap {
        std::uint8_t answer = 0;
        LineClock::Duration gap{};
        bool sentBeforeAnswer = false;
    };

    InstrumentLine(PseudoTerminal& terminal, WireTrace& trace, const RunControl& control,
                   bool paceAtLineRate, unsigned adapterLatencyMs, Complaint complain);

    // The adapter's grid counts from here.
    void start();

    // Waits for the next byte from the PC. Its arrival on a real wire is kept, and the next byte
    // the instrument sends or pause it makes counts from there.
    std::uint8_t receive();
    // Sends one byte; returns once its last stop bit has left.
    void send(std::uint8_t byte);
    // The instrument takes `ms` (an erase, a late answer) before its next byte.
    void pause(unsigned ms);
    // The line rate the PC had set when the last byte came (0 when not a standard rate).
    unsigned rateOfLastByte() const { return rateOfLastByte_; }
    // For the byte just received, when it is the PC's first since a byte of the instrument.
    const std::optional<AnswerGap>& gapAfterAnswer() const { return gapAfterAnswer_; }
    // A power-up: whatever was on the line is lost and the line clock starts again.
    void reset();

  private:
    LineSettings checkedSettings(std::uint8_t byte);

    PseudoTerminal& terminal_;
    WireTrace& trace_;
    const RunControl& control_;
    bool pace_;
    AdapterLatency adapter_;
    Complaint complain_;
    LineClock clock_;
    unsigned rateOfLastByte_ = 0;
    // The instrument's last byte and when it was handed to the PC, until the PC's next byte.
    std::optional<std::uint8_t> lastHandedOver_;
    LineClock::TimePoint handedOverAt_{};
    bool pcWroteAhead_ = false;
    std::optional<AnswerGap> gapAfterAnswer_;
    // Without pacing: how long this thread has waited for the adapter since the PC's last byte,
    // which is not the instrument's own time.
    LineClock::Duration heldByAdapter_{};
};

// The sentences for line settings that differ from 8 data bits, no parity, two stop bits, raw.
std::vector<std::pair<std::string, std::string>> lineSettingProblems(const LineSettings& settings);

}  // namespace kl720::sim
