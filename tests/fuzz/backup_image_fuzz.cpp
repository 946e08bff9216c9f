// The backup image check and the image reader over any file.
// Input: a shape byte, then
//   shape bit 0 clear: the file's bytes as they are;
//   shape bit 0 set:   an image built with sound group checksums: one byte that moves its length
//                      from 8704 bytes (-128 to +127, as a signed byte), one byte n (0 to 3),
//                      n changes of three bytes each (position, low byte first, taken modulo the
//                      length; a value to add to the byte there), then the data pattern, repeated
//                      over the 8192 data bytes and past the end (zeros when empty).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "system/file_snapshot.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

using kl720::fuzz::require;
using Bytes = std::vector<std::uint8_t>;

Bytes builtImage(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    const std::size_t length = kImageBytes + static_cast<std::int8_t>(next());
    struct Change {
        std::size_t position;
        std::uint8_t added;
    };
    std::vector<Change> changes(next() % 4);
    for (Change& change : changes) {
        const std::size_t low = next();
        change.position = (low | next() << 8) % length;
        change.added = next();
    }
    const std::uint8_t* pattern = data + at;
    const std::size_t patternSize = size - at;

    Bytes image;
    std::uint8_t sum = 0;
    std::size_t dataIndex = 0;
    while (image.size() < length) {
        if (image.size() % kGroupBytes == kGroupDataBytes) {
            image.push_back(sum);
            sum = 0;
            continue;
        }
        const std::uint8_t byte = patternSize == 0 ? 0 : pattern[dataIndex++ % patternSize];
        image.push_back(byte);
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    for (const Change& change : changes) {
        image[change.position] = static_cast<std::uint8_t>(image[change.position] + change.added);
    }
    return image;
}

// The image as the restore wants it: 8704 bytes or more, each group's 17th byte the low 8 bits of
// the sum of its 16 data bytes.
bool soundByDefinition(const Bytes& image) {
    using namespace kl720;
    if (image.size() < kImageBytes) {
        return false;
    }
    for (std::size_t group = 0; group < kGroupCount; ++group) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < kGroupDataBytes; ++i) {
            sum += image[group * kGroupBytes + i];
        }
        if (image[group * kGroupBytes + kGroupDataBytes] != (sum & 0xFF)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    static fuzz::InputFile file;
    static fuzz::OutcomeCounts counts("backup_image", {"sound", "short", "checksum differs"});
    if (size == 0) {
        return 0;
    }
    const Bytes image =
        (data[0] & 1) != 0 ? builtImage(data + 1, size - 1) : Bytes(data + 1, data + size);
    const bool sound = soundByDefinition(image);
    counts.count(sound ? 0 : image.size() < kImageBytes ? 1 : 2);

    // The group check alone, byte by byte as the backup stream comes.
    GroupCheck check;
    bool everyChecksumMatches = true;
    for (std::size_t i = 0; i < kImageBytes && i < image.size(); ++i) {
        const GroupCheck::Verdict verdict = check.take(image[i]);
        const bool checksumPlace = i % kGroupBytes == kGroupDataBytes;
        require(checksumPlace == (verdict != GroupCheck::Verdict::DataByte),
                "every 17th byte, and only that one, is judged as a checksum");
        everyChecksumMatches =
            everyChecksumMatches && verdict != GroupCheck::Verdict::ChecksumDiffers;
    }
    require(everyChecksumMatches == sound || image.size() < kImageBytes,
            "the group check agrees with the image's definition");

    // Read as a run reads it: the first 8704 bytes at most, those the check and the sending use.
    FileSnapshot snapshot(file.write(image.data(), image.size()), kImageExtent);
    const std::string_view taken = snapshot.bytes();
    require(holdsSoundImage(taken) == sound, "the image check agrees with the image's definition");
    const std::size_t expectedLength = std::min<std::size_t>(image.size(), kImageBytes);
    require(
        taken.size() == expectedLength &&
            std::equal(taken.begin(), taken.end(), image.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }),
        "the snapshot holds the file's first bytes, in order");
    return 0;
}
