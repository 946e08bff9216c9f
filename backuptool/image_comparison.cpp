/*
 * Compares two images group by group and turns the result into French report lines. compareImages
 * records two independent findings for each group: whether its stored checksum fits its data, and
 * which data bytes differ between the images. The text functions work from that result alone and
 * never go back to the image bytes. Addresses in the report count data bytes only, so they differ
 * from offsets in the file.
 */
#include "backuptool/image_comparison.h"

#include <cstdio>
#include <stdexcept>

#include "backuptool/backup_image.h"

namespace kl720 {

namespace {

using Image = std::span<const std::uint8_t>;

// Offsets here include the checksums: group 1 is bytes 17 to 33 of the image, the last being its
// checksum.
Image groupOf(Image image, unsigned group) {
    return image.subspan(std::size_t{group} * kGroupBytes, kGroupBytes);
}

// Only the verdict on the last byte counts, so the group must be exactly 17 bytes long; a shorter
// one would end on DataByte and be called damaged.
bool checksumMatches(Image group) {
    GroupCheck check;
    GroupCheck::Verdict verdict = GroupCheck::Verdict::DataByte;
    for (const std::uint8_t byte : group) {
        verdict = check.take(byte);
    }
    return verdict == GroupCheck::Verdict::ChecksumMatches;
}

std::vector<ByteDifference> dataDifferences(unsigned group, Image first, Image second) {
    std::vector<ByteDifference> bytes;
    for (unsigned i = 0; i < kGroupDataBytes; ++i) {
        if (first[i] != second[i]) {
            // Group 2, byte 3 lies at offset 37 in the image but gets data address 35 (0023h). The
            // highest address, 511 * 16 + 15 = 8191, fits the 16 bits.
            bytes.push_back(
                {static_cast<std::uint16_t>(group * kGroupDataBytes + i), first[i], second[i]});
        }
    }
    return bytes;
}

// French counts take the singular up to one.
std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count > 1 ? plural : singular);
}

}  // namespace

bool ImageComparison::equal() const {
    // Two images with the same data and the same damage are not equal: a wrong checksum in either
    // is enough.
    return groups.empty() && damagedFirst.empty() && damagedSecond.empty();
}

std::size_t ImageComparison::differingBytes() const {
    std::size_t count = 0;
    for (const GroupDifference& group : groups) {
        count += group.bytes.size();
    }
    return count;
}

ImageComparison compareImages(std::span<const std::uint8_t> first,
                              std::span<const std::uint8_t> second) {
    // With both sizes checked here, every subspan taken in the loop stays within its image.
    if (first.size() != kImageBytes || second.size() != kImageBytes) {
        throw std::invalid_argument("a backup image holds 8704 bytes");
    }
    ImageComparison comparison;
    for (unsigned group = 0; group < kGroupCount; ++group) {
        const Image a = groupOf(first, group);
        const Image b = groupOf(second, group);
        if (!checksumMatches(a)) {
            comparison.damagedFirst.push_back(group);
        }
        if (!checksumMatches(b)) {
            comparison.damagedSecond.push_back(group);
        }
        // Damaged groups are compared too, so one group can appear in a damaged list and among the
        // differences.
        std::vector<ByteDifference> bytes = dataDifferences(group, a, b);
        if (!bytes.empty()) {
            comparison.groups.push_back({group, std::move(bytes)});
        }
    }
    return comparison;
}

std::string groupRange(unsigned group) {
    if (group >= kGroupCount) {
        throw std::invalid_argument("a backup image has 512 groups");
    }
    const unsigned start = group * kGroupDataBytes;
    char text[16];
    // Group 511 gives 0x1FF0-0x1FFF; the 13 characters and the terminator fit the buffer.
    std::snprintf(text, sizeof text, "0x%04X-0x%04X", start, start + kGroupDataBytes - 1);
    return text;
}

std::string differenceSummary(const ImageComparison& comparison) {
    std::string summary =
        comparison.groups.empty()
            ? std::string("Données identiques")
            : "Données différentes: " + counted(comparison.differingBytes(), "octet", "octets") +
                  " dans " + counted(comparison.groups.size(), "groupe", "groupes");
    if (!comparison.damagedFirst.empty()) {
        summary += "; " +
                   counted(comparison.damagedFirst.size(), "groupe altéré", "groupes altérés") +
                   " dans la première image";
    }
    if (!comparison.damagedSecond.empty()) {
        summary += "; " +
                   counted(comparison.damagedSecond.size(), "groupe altéré", "groupes altérés") +
                   " dans la seconde image";
    }
    return summary;
}

std::vector<std::string> differingGroupLines(const ImageComparison& comparison, std::size_t limit) {
    std::vector<std::string> lines;
    for (const GroupDifference& group : comparison.groups) {
        // With five groups and a limit of 2, two lines are followed by "... et 3 autres groupes",
        // so the list can be one line longer than the limit.
        if (lines.size() == limit) {
            const std::size_t rest = comparison.groups.size() - limit;
            lines.push_back("... et " + counted(rest, "autre groupe", "autres groupes"));
            break;
        }
        lines.push_back(groupRange(group.group) + ": " +
                        counted(group.bytes.size(), "octet différent", "octets différents"));
    }
    return lines;
}

std::vector<std::string> differingByteLines(const GroupDifference& group) {
    std::vector<std::string> lines;
    for (const ByteDifference& byte : group.bytes) {
        char text[24];
        std::snprintf(text, sizeof text, "  0x%04X: %02X %02X", static_cast<unsigned>(byte.address),
                      static_cast<unsigned>(byte.first), static_cast<unsigned>(byte.second));
        lines.push_back(text);
    }
    return lines;
}

std::string damagedGroupLine(unsigned group, const std::string& image) {
    return groupRange(group) + ": groupe altéré dans " + image +
           " (la somme ne correspond pas aux données)";
}

}  // namespace kl720
