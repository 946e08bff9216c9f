// The whole-file check against the sender's reader over any file content. Input: the file's
// bytes. A file the check passes must be sent whole: the sender's reader never stops on it, and
// the frames it yields are the records the check saw, in the same order and with the same bytes.
// The mutations set each record's checksum right, so that files the check passes are common.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/hex_file_check.h"
#include "link/hex_record_reader.h"
#include "system/file_snapshot.h"
#include "system/standard_error.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using kl720::fuzz::require;
using Bytes = std::vector<std::uint8_t>;

// What the sender does with one record: a start address is passed over, any other record is
// sent as a frame and answered.
struct SentRecord {
    bool passedOver = false;
    Bytes frame;
    std::uint8_t reply = 0;

    bool operator==(const SentRecord& other) const {
        return passedOver == other.passedOver && frame == other.frame && reply == other.reply;
    }
};

// The frame a record makes by the loaders' format, worked out from the record's bytes alone.
SentRecord frameOfRecord(const kl720::HexRecord& record) {
    using namespace kl720;
    const std::uint8_t type = record.type();
    switch (type) {
        case kDataRecord: {
            Bytes frame = {type, record.count(), record.addressHigh(), record.addressLow()};
            frame.insert(frame.end(), record.bytes.begin() + 4,
                         record.bytes.begin() + 4 + record.count());
            return {false, frame, record.bytes[4u + record.count()]};
        }
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord: {
            const std::uint8_t page = type == kExtendedSegmentRecord
                                          ? static_cast<std::uint8_t>(record.bytes[4] >> 4)
                                          : record.bytes[5];
            return {false, {type, page}, static_cast<std::uint8_t>(0x100 - type - page)};
        }
        case kEndOfFileRecord:
            return {false, {type}, 0xFF};
        default:
            return {true, {}, 0};
    }
}

// Every record the sender's reader yields, to the end of the file; it must never stop early.
std::vector<SentRecord> recordsTheSenderReads(kl720::FileSnapshot& file, std::size_t size) {
    using namespace kl720;
    std::uint32_t total = 0;
    std::size_t characters = 0;
    HexRecordReader reader([&total](std::uint32_t t) { total = t; },
                           [&characters] { ++characters; });
    reader.start(file);
    std::vector<SentRecord> sent;
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        require(outcome == RecordOutcome::Record || outcome == RecordOutcome::StartAddress,
                "the sender never stops on a file the check passed");
        if (outcome == RecordOutcome::StartAddress) {
            sent.push_back({true, {}, 0});
        } else {
            sent.push_back(
                {false, Bytes(frame.frameBytes.begin(), frame.frameBytes.begin() + frame.sendCount),
                 frame.expectedReply});
        }
        reader.skipToNextRecord();
    }
    require(total == size && characters == size, "the sender reads the whole file once");
    return sent;
}

// Sets the checksum of every record whose digits run that far: records sized as the sender reads
// them, an end-of-file record with its checksum after its type.
void setChecksumsRight(std::uint8_t* data, std::size_t size) {
    using kl720::recordDigitValue;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (std::size_t colon = 0; colon < size; ++colon) {
        if (data[colon] != ':') {
            continue;
        }
        const std::size_t first = colon + 1;
        std::size_t digits = 0;
        while (first + digits < size && recordDigitValue(data[first + digits]) >= 0) {
            ++digits;
        }
        const auto byteAt = [data, first](std::size_t i) {
            return static_cast<unsigned>(recordDigitValue(data[first + 2 * i]) * 16 +
                                         recordDigitValue(data[first + 2 * i + 1])) &
                   0xFFu;
        };
        if (digits < 8) {
            continue;
        }
        const unsigned type = byteAt(3);
        const std::size_t length =
            type == kl720::kExtendedSegmentRecord || type == kl720::kExtendedLinearRecord ? 7
            : type == kl720::kEndOfFileRecord                                             ? 5
                                              : byteAt(0) + 5u;
        if (digits < 2 * length) {
            continue;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < length; ++i) {
            sum += byteAt(i);
        }
        const unsigned checksum = (0x100u - (sum & 0xFFu)) & 0xFFu;
        data[first + 2 * (length - 1)] = static_cast<std::uint8_t>(kHexDigits[checksum >> 4]);
        data[first + 2 * (length - 1) + 1] = static_cast<std::uint8_t>(kHexDigits[checksum & 15]);
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int) {
    const std::size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
    setChecksumsRight(data, mutated);
    return mutated;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    static fuzz::InputFile file;
    static fuzz::OutcomeCounts counts("hex_file_check", {"passed", "refused", "empty file"});
    // The check and the sending read the one snapshot, as a run does.
    FileSnapshot snapshot(file.write(data, size), kHexFileExtent);
    std::vector<SentRecord> seen;
    std::optional<RecordOutcome> verdict;
    try {
        verdict = checkHexFile(
            snapshot, [&seen](const HexRecord& record) { seen.push_back(frameOfRecord(record)); });
    } catch (const StandardError& failure) {
        require(size == 0 && failure.text() == readPastEndOfFile().text(),
                "only an empty file fails the check, with the read past its end");
        counts.count(2);
        return 0;
    }
    if (verdict) {
        counts.count(1);
        return 0;
    }
    counts.count(0);
    require(!seen.empty() && seen.back() == SentRecord{false, {kEndOfFileRecord}, 0xFF},
            "a file that passes ends with its end-of-file record");
    require(recordsTheSenderReads(snapshot, size) == seen,
            "the sender's frames are the records the check saw");
    return 0;
}
