#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kl720 {

// One data byte that two images hold differently; the address is the data address 0000h to
// 1FFFh, checksums left out.
struct ByteDifference {
    std::uint16_t address;
    std::uint8_t first;
    std::uint8_t second;
};

struct GroupDifference {
    unsigned group;
    std::vector<ByteDifference> bytes;
};

// Two backup images set side by side, group by group.
struct ImageComparison {
    std::vector<unsigned> damagedFirst;   // groups of the first image whose stored checksum is not
                                          // the sum of its data
    std::vector<unsigned> damagedSecond;  // the same for the second
    std::vector<GroupDifference> groups;  // groups whose data bytes differ, in order, each with
                                          // its differing bytes

    // No differing data and nothing damaged.
    bool equal() const;
    std::size_t differingBytes() const;
};

// Both spans must hold kImageBytes (8704) bytes; throws std::invalid_argument otherwise.
ImageComparison compareImages(std::span<const std::uint8_t> first,
                              std::span<const std::uint8_t> second);

// A group's data address range, "0xHHHH-0xHHHH" in four upper-case hexadecimal digits: group 1
// is "0x0010-0x001F". Throws std::invalid_argument for a group past the last.
std::string groupRange(unsigned group);

// A short text that counts the differing bytes and groups, e.g. "Données différentes: 3 octets
// dans 2 groupes", followed by the count of damaged groups of each image when there are any.
std::string differenceSummary(const ImageComparison& comparison);

// The differing groups as they are listed, one line each: "0x0010-0x001F: 2 octets différents".
// A list longer than `limit` stops there and counts the rest in one more line.
std::vector<std::string> differingGroupLines(const ImageComparison& comparison, std::size_t limit);

// Every differing byte of one group: "  0x0013: 5A 5B", the address, then the first image's value
// and the second's.
std::vector<std::string> differingByteLines(const GroupDifference& group);

// A damaged group of an image: "0x0010-0x001F: groupe altéré dans A.sav (la somme ne correspond
// pas aux données)".
std::string damagedGroupLine(unsigned group, const std::string& image);

}  // namespace kl720
