#pragma once

#include <array>
#include <cstdint>

namespace kl720 {

// One ".h86" record as the loaders on the instrument take it: the type first, then for a data
// record the count and address, then the data; the record's own checksum is never sent.
struct RecordFrame {
    std::array<std::uint8_t, 31> frameBytes{};
    std::uint8_t sendCount = 0;
    std::uint8_t recordType = 0;
    std::uint8_t expectedReply = 0;  // two's complement of the 8-bit sum of the frame
    std::uint16_t recordOffset = 0;  // type 00
    std::uint8_t page = 0;           // types 02 and 04: bits 16 to 23 of the address space
};

inline constexpr std::uint8_t kDataRecord = 0x00;
inline constexpr std::uint8_t kEndOfFileRecord = 0x01;
inline constexpr std::uint8_t kExtendedSegmentRecord = 0x02;
inline constexpr std::uint8_t kStartSegmentRecord = 0x03;
inline constexpr std::uint8_t kExtendedLinearRecord = 0x04;
inline constexpr std::uint8_t kStartLinearRecord = 0x05;

// The 31-byte frame buffer holds count, address, type, data and checksum.
inline constexpr unsigned kLargestDataCount = 26;

}  // namespace kl720
