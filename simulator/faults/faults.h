#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/faults/answer_step.h"
#include "simulator/faults/fault_kind.h"

namespace kl720::sim {

// A wrong group checksum in a backup = Fault{Step::BackupByte, 17*k+16, WrongByte, v}.
struct Fault {
    Step step;
    int index = -1;  // -1: every occurrence
    FaultKind kind;
    std::uint8_t value = 0;  // sent by WrongByte
    unsigned delayMs = 0;    // waited by Late
};

// What the instrument does in place of one answer.
struct AnswerPlan {
    bool send = true;
    std::uint8_t value = 0;
    unsigned delayMs = 0;
    bool stopSending = false;
};

// The last index the step's answers reach: sector 18, position 8703 of the backup stream, group
// 511; the counted steps and the frame numbers go as far as an int counts.
int lastIndexOf(Step step);

// Throws std::invalid_argument for a kind that the step cannot take (Protected outside
// ProtectionBytes, StopSending outside BackupByte) or an index outside -1 to lastIndexOf(step).
void checkFault(const Fault& fault);

// Every fault that matches the step and index acts on the answer `value`.
AnswerPlan planAnswer(const std::vector<Fault>& faults, Step step, int index, std::uint8_t value);

std::string_view stepName(Step step);
std::optional<Step> stepFromName(std::string_view name);  // case-insensitive
std::string_view faultKindName(FaultKind kind);
std::optional<FaultKind> faultKindFromName(std::string_view name);  // case-insensitive

// "STEP[:INDEX]:KIND[:VALUE]": INDEX is decimal, 0 to lastIndexOf(STEP); VALUE is a hexadecimal
// byte for WrongByte and milliseconds for Late. Throws std::invalid_argument with a readable
// reason that names what it refuses.
Fault parseFault(std::string_view text);

}  // namespace kl720::sim
