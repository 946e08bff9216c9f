/*
 * Builds the table of instrument answers at which flash, backup and restore runs can be disturbed,
 * and turns a disturbance into a fault for the simulator. answerPoints collects the points run by
 * run from the run material, each with its right byte, a wrong byte and two delays. For a point,
 * mishapsOf gives the disturbances that apply, injectable tells whether the simulator can play
 * one, and faultFor builds the fault. A point without a step stands for the backup file that a
 * restore reads; it has its own mishaps and never yields a simulator fault.
 */
#include "tools/answer_points.h"

#include <array>

#include "flashloader/sector_map.h"

namespace kl720::tools {

namespace {

using sim::Step;

// Each wait may overrun its limit by one 40 ms read; a late answer past it comes later still.
constexpr unsigned kPastMargin = 600;
// The one 40 ms read of a protection byte or a write frame's reply.
constexpr unsigned kSingleReadPastMs = 100;
// Short enough to fall inside the 40 ms read, as kSingleReadPastMs at 100 ms is long enough to
// miss it.
constexpr unsigned kSingleReadWithinMs = 10;
// A write frame's reply must be in by the end of one read that starts about 1 ms after the frame
// was written, while the frame itself is still on the wire.
constexpr unsigned kWriteReplyWithinMs = 15;

// The erase answer of this sector gets a 10000 ms limit where the others get 5000 ms.
constexpr int kSlowEraseSector = 11;

// Two delays for the same answer, in milliseconds: pastMs must make it too late, withinMs must
// still let it count. They end up as the delayMs of a Late fault.
struct Timing {
    unsigned pastMs;
    unsigned withinMs;
};

// A wait with a limit: the late answer comes after the limit and the read that may overrun it.
constexpr Timing limited(unsigned limitMs, unsigned withinMs) {
    // A limit of 1000 ms gives 1600 ms: 40 ms for the read that may overrun, and 560 ms to spare.
    // Callers choose withinMs below limitMs, otherwise the answer meant to be in time would be
    // late too.
    return {limitMs + kPastMargin, withinMs};
}

// Position places the answer among those of its kind in the run, while index is what the fault
// hands to the simulator. The two agree for numbered answers such as sectors or frames; index is
// -1 for a step that has no number, such as the handshake answers.
AnswerPoint pointWith(RunKind run, std::string label, int position, Step step, int index,
                      std::uint8_t right, std::uint8_t wrong, Timing timing) {
    AnswerPoint point;
    point.run = run;
    point.label = std::move(label);
    point.position = position;
    point.step = step;
    point.index = index;
    point.rightAnswer = right;
    point.wrongAnswer = wrong;
    point.latePastMs = timing.pastMs;
    point.lateWithinMs = timing.withinMs;
    return point;
}

std::uint8_t inverted(std::uint8_t byte) {
    // The operand of ~ is promoted to int, so the cast brings the result back to one byte. All
    // eight bits differ, so the wrong byte can never equal the right one: 22h becomes DDh.
    return static_cast<std::uint8_t>(~byte);
}

void addHandshake(std::vector<AnswerPoint>& points, RunKind run) {
    // A zero byte before D5h is the ROM loader's echo that the PC must not take for D5h.
    points.push_back(
        pointWith(run, "D5h", 0, Step::RomIdentification, -1, 0xD5, 0x00, limited(1000, 300)));
    // The 2000 ms delay lies well inside the 5000 ms limit but beyond the 1000 ms limit of the D5h
    // and 55h answers, so it also shows that this step has a longer limit of its own.
    points.push_back(pointWith(run, "22h", 1, Step::Stage1Answer, -1, 0x22, inverted(0x22),
                               limited(5000, 2000)));
    points.push_back(
        pointWith(run, "55h", 2, Step::Stage2Answer, -1, 0x55, inverted(0x55), limited(1000, 300)));
}

// Takes three frames instead of all of them to keep the number of runs small. The list must hold
// at least one frame, since count - 1 is used as an index.
void addMonitorFrames(std::vector<AnswerPoint>& points, RunKind run,
                      const std::vector<FileFrame>& frames) {
    const int count = static_cast<int>(frames.size());
    // Nine frames give 0, 4 and 8. With fewer than three frames some are chosen twice: two frames
    // give 0, 1 and 1.
    const std::array<std::pair<int, const char*>, 3> chosen = {
        {{0, "first"}, {count / 2, "middle"}, {count - 1, "last, end of file"}}};
    for (const auto& [frame, role] : chosen) {
        const std::uint8_t reply = frames[static_cast<std::size_t>(frame)].reply;
        points.push_back(pointWith(
            run, std::to_string(frame) + " of " + std::to_string(count) + " (" + role + ")", frame,
            Step::LoaderFrameReply, frame, reply, inverted(reply), limited(5000, 2000)));
    }
}

void addFlashMonitor(std::vector<AnswerPoint>& points, const RunMaterial& material) {
    for (int sector = 0; sector < kSectorCount; ++sector) {
        // Sector 3 has the right byte 03h and the wrong byte 7Ch. Flipping only the low seven bits
        // leaves bit 7 clear, where inverted would set it and report a protected sector instead.
        const auto number = static_cast<std::uint8_t>(sector);
        // Another sector's number, bit 7 clear: a wrong entry that reports nothing protected.
        points.push_back(pointWith(RunKind::Flash, "sector " + std::to_string(sector), sector,
                                   Step::ProtectionBytes, sector, number,
                                   static_cast<std::uint8_t>(number ^ 0x7F),
                                   {kSingleReadPastMs, kSingleReadWithinMs}));
    }
    points.push_back(pointWith(RunKind::Flash, "06h", 0, Step::UnprotectAnswer, -1, 0x06,
                               inverted(0x06), limited(2000, 1000)));
    for (int sector = 0; sector < kSectorCount; ++sector) {
        // Every sector is selected, so each is erased and answered with bit 7.
        const auto erased = static_cast<std::uint8_t>(sector | 0x80);
        // The 7000 ms delay for sector 11 is past the 5600 ms that counts as too late for the
        // other sectors, so it passes only if the longer limit is really applied.
        const Timing timing =
            sector == kSlowEraseSector ? limited(10000, 7000) : limited(5000, 2000);
        points.push_back(pointWith(RunKind::Flash, "sector " + std::to_string(sector), sector,
                                   Step::EraseAnswer, sector, erased, inverted(erased), timing));
    }
    // The end-of-file frame gets no reply; the last frame answered is the one before it.
    const auto& frames = material.application;
    // With ten frames, frame 9 is the end of file and frame 8 the last one answered. The list
    // needs at least two frames, or the index becomes negative.
    const int lastAnswered = static_cast<int>(frames.size()) - 2;
    const auto addWriteFrame = [&](int frame, const std::string& role) {
        const std::uint8_t reply = frames[static_cast<std::size_t>(frame)].reply;
        points.push_back(pointWith(RunKind::Flash, std::to_string(frame) + " (" + role + ")", frame,
                                   Step::FlashFrameReply, frame, reply, inverted(reply),
                                   {kSingleReadPastMs, kWriteReplyWithinMs}));
    };
    addWriteFrame(0, "first");
    // Address records change the page, so both the record and the frame after it get a point.
    // Stopping before lastAnswered keeps frame + 1 off the end-of-file frame. A frame can appear
    // twice under different labels, for example when the last answered frame directly follows a
    // page record.
    for (int frame = 1; frame < lastAnswered; ++frame) {
        const FileFrame& record = frames[static_cast<std::size_t>(frame)];
        if (record.type == 0x02 || record.type == 0x04) {
            const std::string page = std::to_string(record.loadAddress >> 16);
            addWriteFrame(frame, "page " + page + " record");
            addWriteFrame(frame + 1, "first after page " + page);
        }
    }
    addWriteFrame(lastAnswered, "last");
}

void addBackup(std::vector<AnswerPoint>& points, const RunMaterial& material) {
    // "s" in place of "S": the lower-case echo must not pass.
    points.push_back(pointWith(RunKind::Backup, "53h", 0, Step::BackupEcho, -1, 0x53, 0x73,
                               limited(5000, 2000)));
    const Bytes stream = imageOf(material.instrumentData);
    // Positions count bytes of the image stream, checksums included. The literals 15 and 16 and
    // the group number 511 in the label assume 512 groups of 16 data bytes and a checksum; only
    // the last position follows kImageSize.
    const std::array<std::pair<int, const char*>, 4> chosen = {
        {{0, "first"},
         {15, "last of group 0"},
         {16, "checksum of group 0"},
         {static_cast<int>(kImageSize) - 1, "last, checksum of group 511"}}};
    for (const auto& [position, role] : chosen) {
        const std::uint8_t byte = stream[static_cast<std::size_t>(position)];
        points.push_back(pointWith(RunKind::Backup, std::to_string(position) + " (" + role + ")",
                                   position, Step::BackupByte, position, byte, inverted(byte),
                                   limited(1000, 500)));
    }
}

void addRestore(std::vector<AnswerPoint>& points, const RunMaterial& material) {
    // "R" in place of "r".
    points.push_back(pointWith(RunKind::Restore, "72h", 0, Step::RestoreEcho, -1, 0x72, 0x52,
                               limited(1000, 300)));
    const std::array<std::pair<int, const char*>, 3> chosen = {
        {{0, "first"},
         {static_cast<int>(kGroups) / 2 - 1, "middle"},
         {static_cast<int>(kGroups) - 1, "last"}}};
    for (const auto& [group, role] : chosen) {
        // The expected reply is the checksum stored behind the group's data in the image being
        // restored. With 16 data bytes and one checksum per group, group 2 has it at 2 * 17 + 16 =
        // 50.
        const std::uint8_t sum =
            material.restoreImage[static_cast<std::size_t>(group) * kGroupSpan + kGroupData];
        points.push_back(pointWith(RunKind::Restore, std::to_string(group) + " (" + role + ")",
                                   group, Step::RestoreGroupReply, group, sum, inverted(sum),
                                   limited(1000, 500)));
    }
    // The step stays empty on purpose: className, mishapsOf and faultFor recognise the file by
    // that and not by its label.
    AnswerPoint image;
    image.run = RunKind::Restore;
    image.label = "the backup file";
    points.push_back(image);
}

}  // namespace

std::string_view runName(RunKind run) {
    switch (run) {
        case RunKind::Flash:
            return "flash";
        case RunKind::Backup:
            return "backup";
        case RunKind::Restore:
            return "restore";
    }
    return "?";
}

// Groups points by kind of answer, so the three handshake steps share one name and only their
// labels tell them apart. The empty step must be handled before the switch dereferences it.
std::string_view className(const AnswerPoint& point) {
    if (!point.step) {
        return "restore image";
    }
    switch (*point.step) {
        case Step::RomIdentification:
        case Step::Stage1Answer:
        case Step::Stage2Answer:
            return "handshake";
        case Step::LoaderFrameReply:
            return "monitor frame";
        case Step::ProtectionBytes:
            return "protection byte";
        case Step::UnprotectAnswer:
            return "unprotect";
        case Step::EraseAnswer:
            return "erase answer";
        case Step::FlashFrameReply:
            return "write frame";
        case Step::BackupEcho:
            return "backup echo";
        case Step::BackupByte:
            return "backup byte";
        case Step::RestoreEcho:
            return "restore echo";
        case Step::RestoreGroupReply:
            return "restore group";
    }
    return "?";
}

std::string_view mishapName(Mishap mishap) {
    switch (mishap) {
        case Mishap::Silent:
            return "silent";
        case Mishap::WrongByte:
            return "wrong byte";
        case Mishap::LatePastLimit:
            return "late past the limit";
        case Mishap::LateWithinLimit:
            return "late within the limit";
        case Mishap::LineDropped:
            return "line dropped";
        case Mishap::ProtectedGoOn:
            return "protected, OK";
        case Mishap::ProtectedCancel:
            return "protected, Cancel";
        case Mishap::PlainNumber:
            return "plain number";
        case Mishap::ImageMissing:
            return "file missing";
        case Mishap::ImageShort:
            return "file one byte short";
        case Mishap::ImageAltered:
            return "group checksum altered";
    }
    return "?";
}

// Points come out in the order flash, backup, restore, and within a run in the order the helpers
// add them. Backup and restore use the same monitor frames, but each run gets its own points for
// them.
std::vector<AnswerPoint> answerPoints(const RunMaterial& material) {
    std::vector<AnswerPoint> points;
    addHandshake(points, RunKind::Flash);
    addMonitorFrames(points, RunKind::Flash, material.flashMonitor);
    addFlashMonitor(points, material);
    addHandshake(points, RunKind::Backup);
    addMonitorFrames(points, RunKind::Backup, material.backupMonitor);
    addBackup(points, material);
    addHandshake(points, RunKind::Restore);
    addMonitorFrames(points, RunKind::Restore, material.backupMonitor);
    addRestore(points, material);
    return points;
}

// The list may hold mishaps the simulator cannot play: LineDropped is given for every step, and
// injectable then sorts it out. Silent comes before LineDropped, which the text of
// whyNotInjectable relies on when it says "run above".
std::vector<Mishap> mishapsOf(const AnswerPoint& point) {
    if (!point.step) {
        return {Mishap::ImageMissing, Mishap::ImageShort, Mishap::ImageAltered};
    }
    switch (*point.step) {
        case Step::ProtectionBytes:
            return {Mishap::Silent,          Mishap::WrongByte,   Mishap::LatePastLimit,
                    Mishap::LateWithinLimit, Mishap::LineDropped, Mishap::ProtectedGoOn,
                    Mishap::ProtectedCancel};
        case Step::EraseAnswer:
            return {Mishap::Silent,          Mishap::WrongByte,   Mishap::LatePastLimit,
                    Mishap::LateWithinLimit, Mishap::LineDropped, Mishap::PlainNumber};
        default:
            return {Mishap::Silent, Mishap::WrongByte, Mishap::LatePastLimit,
                    Mishap::LateWithinLimit, Mishap::LineDropped};
    }
}

bool injectable(const AnswerPoint& point, Mishap mishap) {
    // Comparing an empty step with a value is simply false, so the file point needs no check here.
    // Its image mishaps count as injectable although faultFor gives no fault for them.
    return mishap != Mishap::LineDropped || point.step == Step::BackupByte;
}

std::string whyNotInjectable(const AnswerPoint& point, Mishap mishap) {
    if (injectable(point, mishap)) {
        return "";
    }
    return "the simulator stops sending for good only within the backup stream; elsewhere its "
           "nearest fault is the silent answer, run above";
}

// An empty result means there is nothing to set in the simulator, either because the mishap
// concerns the file or because it cannot be played at this step. It does not check the mishap
// against mishapsOf; the caller has to pair them.
std::optional<sim::Fault> faultFor(const AnswerPoint& point, Mishap mishap) {
    if (!point.step || !injectable(point, mishap)) {
        return std::nullopt;
    }
    // Starts as a silent fault, so that case has nothing to change and the others overwrite the
    // kind.
    sim::Fault fault{*point.step, point.index, sim::FaultKind::Silent};
    switch (mishap) {
        case Mishap::Silent:
            break;
        case Mishap::WrongByte:
            fault.kind = sim::FaultKind::WrongByte;
            fault.value = point.wrongAnswer;
            break;
        case Mishap::LatePastLimit:
            fault.kind = sim::FaultKind::Late;
            fault.delayMs = point.latePastMs;
            break;
        case Mishap::LateWithinLimit:
            fault.kind = sim::FaultKind::Late;
            fault.delayMs = point.lateWithinMs;
            break;
        case Mishap::LineDropped:
            fault.kind = sim::FaultKind::StopSending;
            break;
        // Both give the same fault. What separates them is the answer, OK or Cancel, which the
        // fault does not carry, so the caller must supply it from the mishap.
        case Mishap::ProtectedGoOn:
        case Mishap::ProtectedCancel:
            fault.kind = sim::FaultKind::Protected;
            break;
        case Mishap::PlainNumber:
            fault.kind = sim::FaultKind::WrongByte;
            // Clears bit 7 of the erase answer: sector 3 should answer 83h and sends 03h, its
            // number without the mark.
            fault.value = static_cast<std::uint8_t>(point.rightAnswer & 0x7F);
            break;
        default:
            return std::nullopt;
    }
    return fault;
}

}  // namespace kl720::tools
