#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kl720::sim {

// The places where the PC pauses between an answer of the instrument and its next byte. The
// instrument counts on those pauses: a loader stage has to start, the flash monitor has to set up
// an erase or a new page. A byte that comes sooner could be lost on the real instrument.
enum class PausePoint {
    Stage1,        // after D5h
    Stage2,        // after 22h
    LoaderFrame,   // after 55h or the previous frame's reply
    Unprotect,     // after the 19 protection bytes
    EraseCommand,  // after the unprotect answer or the previous sector's answer
    WriteFrame,    // after sector 18's answer or the previous frame's reply
    StartByte,     // after the backup echo 53h
    RestoreGroup,  // after the restore echo 72h or the previous group's answer
};

// The PC's next byte at one of those places.
struct PauseBefore {
    PausePoint point;
    int index = 0;                 // frame number, sector or group, from 0
    bool extendedAddress = false;  // a frame of type 02 or 04, which changes the page
};

// The whole pause the PC makes there, in milliseconds (0 where it makes none).
unsigned mandatedPauseMs(const PauseBefore& before);

// A byte came `gap` after the instrument's byte `answer` was handed to the PC, or had been sent
// before (`sentBeforeAnswer`): the sentence that says which pause was cut short and by how much,
// or none when the PC waited long enough.
std::optional<std::string> cutShortPause(const PauseBefore& before, std::uint8_t answer,
                                         std::chrono::nanoseconds gap, bool sentBeforeAnswer);

// The same pause cut short again within one power-up is told once: one key per pause.
std::string pauseKey(const PauseBefore& before);

}  // namespace kl720::sim
