/*
 * Takes one record frame off the wire byte by byte and works out the one-byte reply to it.
 */
#include "simulator/instrument/instrument_record_frame.h"

namespace kl720::sim {

ReceivedFrame receiveFrame(std::uint8_t type, const std::function<std::uint8_t()>& nextByte) {
    ReceivedFrame frame;
    frame.type = type;
    frame.bytes.push_back(type);
    // Keeps each byte in frame.bytes too, since frameReply sums the whole frame.
    const auto take = [&] {
        const std::uint8_t byte = nextByte();
        frame.bytes.push_back(byte);
        return byte;
    };
    if (type == 0x00) {
        const std::uint8_t count = take();
        const std::uint8_t high = take();
        const std::uint8_t low = take();
        // High byte first: 12h and 34h give 1234h.
        frame.offset = static_cast<std::uint16_t>(high << 8 | low);
        for (unsigned i = 0; i < count; ++i) {
            frame.data.push_back(take());
        }
    } else if (type == 0x02 || type == 0x04) {
        frame.page = take();
    }
    return frame;
}

std::uint8_t frameReply(const std::vector<std::uint8_t>& frameBytes) {
    unsigned sum = 0;
    for (std::uint8_t byte : frameBytes) {
        sum += byte;
    }
    // 02h 08h sums to 0Ah and gives F6h; a sum of 0 gives 100h, which the cast cuts to 00h.
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

}  // namespace kl720::sim
