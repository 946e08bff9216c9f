#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/answer_points.h"
#include "tools/run_material.h"

namespace kl720::tools {

struct ShownBox {
    std::string kind;  // as the recording boxes name it: "failure", "question"
    std::string text;
    std::string caption;
    bool errorIcon = false;

    bool operator==(const ShownBox&) const = default;
};

// What a run must show and leave when one mishap strikes one point, as the operator's texts and
// the protocol's rules have it, with every sector selected, an earlier image in the backup file
// and a sound image to restore.
struct ExpectedOutcome {
    bool completes = false;
    std::vector<ShownBox> boxes;
    std::string finalStatus;  // the transfer status of a complete run
    // Every byte the monitor takes from the PC, in order: nothing after the failing step.
    Bytes sentToMonitor;
    // Flash: sectors 0 to erasedSectors - 1 erased, the first writtenFrames application frames
    // programmed (the instrument acts on a command before it answers).
    int erasedSectors = 0;
    std::size_t writtenFrames = 0;
    // Restore: the first restoredGroups groups restored, the others untouched, except that a
    // group whose answer failed may be either, as the instrument stores it after its answer.
    unsigned restoredGroups = 0;
    bool failingGroupEitherWay = false;
    // Why a mishap has no failure to show, for the table.
    std::string whyNoFailure;
};

ExpectedOutcome expectedOutcome(const AnswerPoint& point, Mishap mishap,
                                const RunMaterial& material);

// A run that nothing disturbs, without the questions, which depend on what lies in the folder.
ExpectedOutcome completeOutcome(RunKind run, const RunMaterial& material);

// The PC's verdict on a backup stream as it receives it: empty when all 8704 bytes came with
// matching group checksums, otherwise the failure text at the first byte that fails.
std::string backupStreamFailure(const Bytes& stream);

// The flash after a run that erased the first `erasedSectors` sectors and programmed the first
// `writtenFrames` application frames.
Bytes flashAfter(const RunMaterial& material, int erasedSectors, std::size_t writtenFrames);

}  // namespace kl720::tools
