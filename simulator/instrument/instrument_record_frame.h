#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kl720::sim {

// One record frame as the stage-2 loader and the flash monitor take it off the wire: the type
// byte first, then for a data frame the count, the address high and low and the data, for an
// extended address frame the page. Any other type is the type byte alone.
struct ReceivedFrame {
    std::uint8_t type = 0;
    std::uint16_t offset = 0;         // data frames
    std::uint8_t page = 0;            // extended segment (02) and linear (04) address frames
    std::vector<std::uint8_t> data;   // data frames
    std::vector<std::uint8_t> bytes;  // the whole frame as it came

    bool isKnownType() const {
        return type == 0x00 || type == 0x01 || type == 0x02 || type == 0x04;
    }
};

// Frames of type 02 (extended segment address) and 04 (extended linear address) set the page.
inline bool changesPage(std::uint8_t type) {
    return type == 0x02 || type == 0x04;
}

// Reads the rest of the frame whose type byte has just come, from `nextByte`.
ReceivedFrame receiveFrame(std::uint8_t type, const std::function<std::uint8_t()>& nextByte);

// The instrument's answer to a frame: the two's complement of the 8-bit sum of its bytes.
std::uint8_t frameReply(const std::vector<std::uint8_t>& frameBytes);

}  // namespace kl720::sim
