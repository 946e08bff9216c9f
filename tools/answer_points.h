#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/faults/faults.h"
#include "tools/run_material.h"

namespace kl720::tools {

enum class RunKind { Flash, Backup, Restore };

// What goes wrong at a point. Only Silent, WrongByte, the two Late kinds, LineDropped, the two
// Protected kinds and PlainNumber are the instrument's; the Image kinds are the PC's file.
enum class Mishap {
    Silent,
    WrongByte,
    LatePastLimit,
    LateWithinLimit,
    LineDropped,
    ProtectedGoOn,    // the sector is reported protected; the operator answers OK
    ProtectedCancel,  // the sector is reported protected; the operator answers Cancel
    PlainNumber,      // the erased sector answered with its plain number, without bit 7
    ImageMissing,
    ImageShort,    // one byte short of a whole image
    ImageAltered,  // one stored group checksum off by one
};

// A place where a run relies on an answer from the instrument, or the backup file that a restore
// sends, whose mishaps lie in the PC's own file.
struct AnswerPoint {
    RunKind run;
    std::string label;
    // Where among the points of its class: the handshake phase (0 to 2), the frame number, the
    // sector, the position in the backup stream or the group; 0 for the points that occur once.
    int position = 0;
    // None for the backup file.
    std::optional<sim::Step> step;
    // The step's index for the simulator; -1 for the steps it counts since it was created,
    // which a run meets once.
    int index = -1;
    std::uint8_t rightAnswer = 0;
    std::uint8_t wrongAnswer = 0;
    // Late by more than the run waits (its limit, the 40 ms that a wait may overrun it, and a
    // margin), and late by well less.
    unsigned latePastMs = 0;
    unsigned lateWithinMs = 0;
};

std::string_view runName(RunKind run);
// The class the table shows the point in: the three handshake answers share one.
std::string_view className(const AnswerPoint& point);
std::string_view mishapName(Mishap mishap);

// Every point of the sweep for the run's files, in the order a run meets them.
std::vector<AnswerPoint> answerPoints(const RunMaterial& material);

// The kinds tried at the point, LineDropped included wherever the table must say that it cannot
// be injected.
std::vector<Mishap> mishapsOf(const AnswerPoint& point);

// Whether the simulator can make the mishap happen at the point; the Image kinds are always made
// (in the file).
bool injectable(const AnswerPoint& point, Mishap mishap);
// Why not, for the table.
std::string whyNotInjectable(const AnswerPoint& point, Mishap mishap);

// The simulator's fault for the mishap; none for the Image kinds.
std::optional<sim::Fault> faultFor(const AnswerPoint& point, Mishap mishap);

}  // namespace kl720::tools
