#include "simulator/guard/pause_guard.h"

#include <cstdio>

namespace kl720::sim {

namespace {

// The PC's pauses, as its runs make them.
constexpr unsigned kStagePauseMs = 1;         // before stage 1 and before stage 2
constexpr unsigned kLoaderFramePauseMs = 1;   // before every frame to the stage-2 loader
constexpr unsigned kLoaderPagePauseMs = 200;  // before a loader frame of type 02 or 04, first
constexpr unsigned kUnprotectPauseMs = 1;
constexpr unsigned kErasePauseMs = 1;
constexpr int kSlowEraseSector = 11;
constexpr unsigned kSlowErasePauseMs = 500;
constexpr unsigned kWriteStartPauseMs = 1;  // after the erase, before the application file
constexpr unsigned kWritePagePauseMs = 300;
constexpr unsigned kStartBytePauseMs = 1;
constexpr unsigned kRestoreStartPauseMs = 1;  // after the image check, before group 0

struct Wording {
    std::string who;        // the part of the instrument that takes the byte
    std::string what;       // the byte or block that came
    std::string breakdown;  // how a pause of several parts adds up; empty for one
};

std::string frameName(const PauseBefore& before, const char* where) {
    std::string name = "frame " + std::to_string(before.index) + where;
    if (before.extendedAddress) {
        name += ", an extended address frame,";
    }
    return name;
}

Wording wordingOf(const PauseBefore& before) {
    switch (before.point) {
        case PausePoint::Stage1:
            return {"ROM loader", "the stage-1 image", ""};
        case PausePoint::Stage2:
            return {"Stage-1 loader", "the stage-2 image", ""};
        case PausePoint::LoaderFrame:
            return {"Stage-2 loader", frameName(before, ""),
                    before.extendedAddress ? "200 ms for the new page, then 1 ms" : ""};
        case PausePoint::Unprotect:
            return {"Flash monitor", "the unprotect command", ""};
        case PausePoint::EraseCommand:
            return {"Flash monitor", "the erase command of sector " + std::to_string(before.index),
                    ""};
        case PausePoint::WriteFrame:
            return {"Flash monitor", frameName(before, " of the write"),
                    before.index == 0 && before.extendedAddress
                        ? "1 ms as the write begins, then 300 ms for the new page"
                        : ""};
        case PausePoint::StartByte:
            return {"Backup monitor", "the start byte", ""};
        case PausePoint::RestoreGroup:
            return {"Backup monitor",
                    "the first byte of restore group " + std::to_string(before.index), ""};
    }
    return {"Instrument", "a byte", ""};
}

const char* pointName(PausePoint point) {
    switch (point) {
        case PausePoint::Stage1:
            return "stage 1";
        case PausePoint::Stage2:
            return "stage 2";
        case PausePoint::LoaderFrame:
            return "loader frame";
        case PausePoint::Unprotect:
            return "unprotect";
        case PausePoint::EraseCommand:
            return "erase command";
        case PausePoint::WriteFrame:
            return "write frame";
        case PausePoint::StartByte:
            return "start byte";
        case PausePoint::RestoreGroup:
            return "restore group";
    }
    return "?";
}

}  // namespace

unsigned mandatedPauseMs(const PauseBefore& before) {
    switch (before.point) {
        case PausePoint::Stage1:
        case PausePoint::Stage2:
            return kStagePauseMs;
        case PausePoint::LoaderFrame:
            return kLoaderFramePauseMs + (before.extendedAddress ? kLoaderPagePauseMs : 0);
        case PausePoint::Unprotect:
            return kUnprotectPauseMs;
        case PausePoint::EraseCommand:
            return before.index == kSlowEraseSector ? kSlowErasePauseMs : kErasePauseMs;
        case PausePoint::WriteFrame:
            // A data frame follows the previous reply at once: the PC's 1 ms pause of the write
            // falls between a frame and the read of its reply.
            return (before.index == 0 ? kWriteStartPauseMs : 0) +
                   (before.extendedAddress ? kWritePagePauseMs : 0);
        case PausePoint::StartByte:
            return kStartBytePauseMs;
        case PausePoint::RestoreGroup:
            return before.index == 0 ? kRestoreStartPauseMs : 0;
    }
    return 0;
}

// The PC counts a pause on its 1 ms tick and ends it once the tick has moved on by more than the
// pause: a pause of n ms lasts more than n ms, though maybe hardly more (a 1 ms pause that begins
// just before the tick moves ends on the second change, just over 1 ms later). So the limit is
// the nominal length, not the n + 1 tick changes the PC counts. The gap runs from the moment the
// instrument's byte was handed to the PC, which is no earlier than the pacing model has it leave
// nor than an adapter lets it through, to the moment the simulator first saw the PC's byte,
// before the model gives that byte its wire time. Both ends lean the PC's way, so a PC that makes
// its pause never falls short of it, however late a busy machine lets either side run.
std::optional<std::string> cutShortPause(const PauseBefore& before, std::uint8_t answer,
                                         std::chrono::nanoseconds gap, bool sentBeforeAnswer) {
    const unsigned pauseMs = mandatedPauseMs(before);
    const std::chrono::nanoseconds pause = std::chrono::milliseconds(pauseMs);
    if (pauseMs == 0 || (!sentBeforeAnswer && gap >= pause)) {
        return std::nullopt;
    }
    const Wording wording = wordingOf(before);
    const std::string breakdown = wording.breakdown.empty() ? "" : " (" + wording.breakdown + ")";
    char text[400];
    if (sentBeforeAnswer) {
        std::snprintf(text, sizeof text,
                      "%s: %s was sent before %02Xh reached the PC; the PC's pause of %u ms "
                      "before it%s was cut short by %u ms, all of it.",
                      wording.who.c_str(), wording.what.c_str(), answer, pauseMs, breakdown.c_str(),
                      pauseMs);
    } else {
        const double gapMs = std::chrono::duration<double, std::milli>(gap).count();
        const double shortMs = std::chrono::duration<double, std::milli>(pause - gap).count();
        std::snprintf(text, sizeof text,
                      "%s: %s came %.2f ms after %02Xh reached the PC; the PC's pause of %u ms "
                      "before it%s was cut short by %.2f ms.",
                      wording.who.c_str(), wording.what.c_str(), gapMs, answer, pauseMs,
                      breakdown.c_str(), shortMs);
    }
    return std::string(text);
}

std::string pauseKey(const PauseBefore& before) {
    return std::string("pause before ") + pointName(before.point) + " " +
           std::to_string(mandatedPauseMs(before));
}

}  // namespace kl720::sim
