/*
 * Turns fault texts into Fault values and applies them to the instrument's answers. parseFault
 * splits a text at its colons, looks the names up in two tables and ends with checkFault, which
 * can also be called on a Fault built in code. planAnswer then takes a list of faults and one
 * answer, and returns what to send, how late and whether to go on. Nothing here keeps state
 * between calls, so the caller owns the fault list and supplies the index of each answer.
 */
#include "simulator/faults/faults.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>

#include "simulator/memory/data_memory.h"
#include "simulator/memory/flash_memory.h"

namespace kl720::sim {

namespace {

// stepName and stepFromName both search this table. A step added to the enum but not here would
// print as "?" and could not be named in a fault text.
constexpr std::array<std::pair<Step, std::string_view>, 12> kStepNames = {{
    {Step::RomIdentification, "RomIdentification"},
    {Step::Stage1Answer, "Stage1Answer"},
    {Step::Stage2Answer, "Stage2Answer"},
    {Step::LoaderFrameReply, "LoaderFrameReply"},
    {Step::ProtectionBytes, "ProtectionBytes"},
    {Step::UnprotectAnswer, "UnprotectAnswer"},
    {Step::EraseAnswer, "EraseAnswer"},
    {Step::FlashFrameReply, "FlashFrameReply"},
    {Step::BackupEcho, "BackupEcho"},
    {Step::BackupByte, "BackupByte"},
    {Step::RestoreEcho, "RestoreEcho"},
    {Step::RestoreGroupReply, "RestoreGroupReply"},
}};

constexpr std::array<std::pair<FaultKind, std::string_view>, 5> kKindNames = {{
    {FaultKind::Silent, "Silent"},
    {FaultKind::WrongByte, "WrongByte"},
    {FaultKind::Late, "Late"},
    {FaultKind::Protected, "Protected"},
    {FaultKind::StopSending, "StopSending"},
}};

// The casts matter: std::tolower is undefined for a negative value, which a plain char can hold.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The whole text must be a number. "12x" stops at the x, so rest is not end and the result is
// empty; a sign, a leading space or an overflow is refused as well.
std::optional<unsigned long> numberIn(std::string_view text, int base) {
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty fields are kept, so "A::B" gives three fields and an empty text gives one. The views point
// into `text`, which must outlive them.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t colon = text.find(':', from);
        fields.push_back(text.substr(from, colon == std::string_view::npos ? colon : colon - from));
        if (colon == std::string_view::npos) {
            return fields;
        }
        from = colon + 1;
    }
}

}  // namespace

int lastIndexOf(Step step) {
    // The backup stream sends each group of 16 data bytes followed by its checksum.
    constexpr int kBackupGroups = static_cast<int>(kDataSize / 16);
    switch (step) {
        case Step::ProtectionBytes:
        case Step::EraseAnswer:
            return kSectorCount - 1;
        case Step::BackupByte:
            // With 8192 data bytes there are 512 groups of 17 bytes sent, so the last position is
            // 512 * 17 - 1 = 8703.
            return kBackupGroups * 17 - 1;
        case Step::RestoreGroupReply:
            return kBackupGroups - 1;
        default:
            return std::numeric_limits<int>::max();
    }
}

// The index is tested before the kind, so a fault wrong in both is reported for its index.
void checkFault(const Fault& fault) {
    if (fault.index < -1 || fault.index > lastIndexOf(fault.step)) {
        throw std::invalid_argument("the fault index " + std::to_string(fault.index) + " of " +
                                    std::string(stepName(fault.step)) +
                                    " is not -1 (every occurrence) or 0 to " +
                                    std::to_string(lastIndexOf(fault.step)));
    }
    if (fault.kind == FaultKind::Protected && fault.step != Step::ProtectionBytes) {
        throw std::invalid_argument("the fault Protected applies to ProtectionBytes only");
    }
    if (fault.kind == FaultKind::StopSending && fault.step != Step::BackupByte) {
        throw std::invalid_argument("the fault StopSending applies to BackupByte only");
    }
}

// Faults act in list order on the plan left by the earlier ones. Delays add up (100 ms and 50 ms
// give 150 ms), while the last WrongByte replaces the value, including a bit 7 that an earlier
// Protected set. Nothing sets send back to true, so one Silent withholds the answer whatever else
// matches.
AnswerPlan planAnswer(const std::vector<Fault>& faults, Step step, int index, std::uint8_t value) {
    AnswerPlan plan;
    plan.value = value;
    for (const Fault& fault : faults) {
        if (fault.step != step || (fault.index != -1 && fault.index != index)) {
            continue;
        }
        switch (fault.kind) {
            case FaultKind::Silent:
                plan.send = false;
                break;
            case FaultKind::WrongByte:
                plan.value = fault.value;
                break;
            case FaultKind::Late:
                plan.delayMs += fault.delayMs;
                break;
            case FaultKind::Protected:
                plan.value |= 0x80;
                break;
            case FaultKind::StopSending:
                plan.stopSending = true;
                // The answer at this position is withheld too, not only those after it.
                plan.send = false;
                break;
        }
    }
    return plan;
}

std::string_view stepName(Step step) {
    for (const auto& [known, name] : kStepNames) {
        if (known == step) {
            return name;
        }
    }
    return "?";
}

std::optional<Step> stepFromName(std::string_view name) {
    for (const auto& [step, known] : kStepNames) {
        if (sameName(name, known)) {
            return step;
        }
    }
    return std::nullopt;
}

std::string_view faultKindName(FaultKind kind) {
    for (const auto& [known, name] : kKindNames) {
        if (known == kind) {
            return name;
        }
    }
    return "?";
}

std::optional<FaultKind> faultKindFromName(std::string_view name) {
    for (const auto& [kind, known] : kKindNames) {
        if (sameName(name, known)) {
            return kind;
        }
    }
    return std::nullopt;
}

// Walks the fields with `next`, which stands on the first field not yet used.
// "BackupByte:16:WrongByte:FF" gives index 16 and moves next to 2 for the kind, then to 3 for the
// value FFh. Without the index, the kind is read at 1 and the value at 2.
Fault parseFault(std::string_view text) {
    const std::vector<std::string_view> fields = fieldsOf(text);
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    if (fields.size() < 2 || fields.size() > 4) {
        throw std::invalid_argument("the fault " + quoted + " is not STEP[:INDEX]:KIND[:VALUE]");
    }
    const std::optional<Step> step = stepFromName(fields[0]);
    if (!step) {
        throw std::invalid_argument("unknown step \"" + std::string(fields[0]) + "\" in " + quoted);
    }
    Fault fault{*step, -1, FaultKind::Silent};
    std::size_t next = 1;
    // Digits alone tell an index from a kind. "-1" is therefore read as a kind and refused; every
    // occurrence is asked for by leaving the index out, which keeps the -1 set above.
    if (allDigits(fields[1])) {
        const auto index = numberIn(fields[1], 10);
        const auto last = static_cast<unsigned long>(lastIndexOf(fault.step));
        // Since last comes from an int, an index that passes fits the cast below.
        if (!index || *index > last) {
            throw std::invalid_argument("the index " + std::string(fields[1]) + " in " + quoted +
                                        " is not 0 to " + std::to_string(last));
        }
        fault.index = static_cast<int>(*index);
        ++next;
    }
    // Reached by a text such as "EraseAnswer:5", where the index used up the last field.
    if (next >= fields.size()) {
        throw std::invalid_argument("the fault " + quoted + " names no kind");
    }
    const std::optional<FaultKind> kind = faultKindFromName(fields[next]);
    if (!kind) {
        throw std::invalid_argument("unknown fault kind \"" + std::string(fields[next]) + "\" in " +
                                    quoted);
    }
    fault.kind = *kind;
    ++next;
    const bool wantsValue = fault.kind == FaultKind::WrongByte || fault.kind == FaultKind::Late;
    // The two sides differ in both bad cases: a value needed but absent, and a value given to a
    // kind that takes none.
    if (wantsValue != (next < fields.size())) {
        throw std::invalid_argument(wantsValue ? "the fault " + quoted + " needs a value"
                                               : "the fault " + quoted + " takes no value");
    }
    // Four fields without an index get this far, as in "Stage1Answer:Late:5:6", where two fields
    // remain after the kind.
    if (next < fields.size() && fields.size() - next > 1) {
        throw std::invalid_argument("the fault " + quoted + " has too many fields");
    }
    if (fault.kind == FaultKind::WrongByte) {
        // Base 16 takes no prefix: "1F" is read as 31, but "0x1F" stops at the x and is refused.
        const auto value = numberIn(fields[next], 16);
        if (!value || *value > 0xFF) {
            throw std::invalid_argument("the byte in " + quoted + " is not 00 to FF");
        }
        fault.value = static_cast<std::uint8_t>(*value);
    } else if (fault.kind == FaultKind::Late) {
        const auto value = numberIn(fields[next], 10);
        if (!value || *value > 600000) {
            throw std::invalid_argument("the delay in " + quoted + " is not 0 to 600000 ms");
        }
        fault.delayMs = static_cast<unsigned>(*value);
    }
    // The index is already in range here; this call refuses a kind that does not fit the step.
    checkFault(fault);
    return fault;
}

}  // namespace kl720::sim
