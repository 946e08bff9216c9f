/*
 * Words the result of an image comparison as console lines, by group or byte by byte, with numbers
 * in fixed-width hexadecimal so that addresses and values line up.
 */
#include "console/image_differences.h"

#include <cstdio>

namespace kl720 {

namespace {

std::string countOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string hexByte(std::uint8_t byte) {
    // Two digits and the terminating zero: 10 gives "0A".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string hexAddress(std::uint16_t address) {
    // "0x", four digits and the terminating zero make 7, enough for the highest address, 0xFFFF.
    char text[7];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

}  // namespace

std::vector<std::string> differingGroupLines(const ImageComparison& comparison, std::size_t limit) {
    std::vector<std::string> lines;
    for (const GroupDifference& group : comparison.groups) {
        // Tested before a group is added, so the closing line appears only when at least one group
        // is left over. With a limit of 2, five groups give two lines and "... et 3 autres
        // groupes"; two groups give just their two lines. A limit of 0 gives the count alone.
        if (lines.size() == limit) {
            const std::size_t rest = comparison.groups.size() - limit;
            lines.push_back("... et " + countOf(rest, "autre groupe", "autres groupes"));
            break;
        }
        lines.push_back(groupRange(group.group) + ": " +
                        countOf(group.bytes.size(), "octet différent", "octets différents"));
    }
    return lines;
}

std::vector<std::string> differingByteLines(const GroupDifference& group) {
    std::vector<std::string> lines;
    for (const ByteDifference& byte : group.bytes) {
        lines.push_back("  " + hexAddress(byte.address) + ": " + hexByte(byte.first) + " " +
                        hexByte(byte.second));
    }
    return lines;
}

std::string damagedGroupLine(unsigned group, const std::string& image) {
    return groupRange(group) + ": groupe endommagé dans " + image +
           " (la somme ne correspond pas aux données)";
}

}  // namespace kl720
