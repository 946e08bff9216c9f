// The ".h86" record reader over any file content. Input: the file's bytes. Every record is read
// as the monitor loading and the flash write read it, until the end of the file or a refusal.
#include <cstddef>
#include <cstdint>

#include "link/hex_record_reader.h"
#include "system/file_snapshot.h"
#include "system/standard_error.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

using kl720::fuzz::require;

// The instrument answers a frame with the two's complement of the 8-bit sum of its bytes.
std::uint8_t instrumentReply(const kl720::RecordFrame& frame) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < frame.sendCount; ++i) {
        sum += frame.frameBytes[i];
    }
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

void checkFrame(const kl720::RecordFrame& frame, const kl720::HexRecordReader& reader) {
    using namespace kl720;
    require(frame.sendCount >= 1 && frame.sendCount <= kLargestDataCount + 4,
            "a frame is 1 to 30 bytes");
    require(frame.frameBytes[0] == frame.recordType, "a frame starts with its record type");
    switch (frame.recordType) {
        case kDataRecord:
            require(frame.frameBytes[1] <= kLargestDataCount &&
                        frame.sendCount == frame.frameBytes[1] + 4u,
                    "a data frame is its count, address and that many data bytes");
            require(frame.recordOffset == frame.frameBytes[2] * 256u + frame.frameBytes[3],
                    "a data frame carries the record's address");
            require(reader.loadAddress() == reader.pageBase() + frame.recordOffset,
                    "a data record loads at page base + address");
            break;
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
            require(frame.sendCount == 2 && frame.frameBytes[1] == frame.page,
                    "a page frame is its type and the page");
            require(frame.expectedReply == instrumentReply(frame),
                    "a page frame expects the instrument's own reply");
            require(reader.pageBase() == frame.page * 0x10000u &&
                        reader.loadAddress() == reader.pageBase(),
                    "a page record moves the page base and the load address");
            break;
        case kEndOfFileRecord:
            require(frame.sendCount == 1 && frame.expectedReply == 0xFF,
                    "the end-of-file frame is 01h, answered FFh");
            break;
        default:
            require(false, "only records of type 00, 01, 02 and 04 make a frame");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    static fuzz::InputFile file;
    static fuzz::OutcomeCounts counts(
        "hex_record_reader", {"Record", "Truncated", "BadCharacter", "TooLong", "UnknownType",
                              "StartAddress", "empty file"});
    std::uint32_t total = 0;
    std::size_t characters = 0;
    HexRecordReader reader([&total](std::uint32_t t) { total = t; },
                           [&characters] { ++characters; });
    FileSnapshot snapshot(file.write(data, size), kHexFileExtent);
    try {
        reader.start(snapshot);
    } catch (const StandardError& failure) {
        require(size == 0 && failure.text() == readPastEndOfFile().text(),
                "only an empty file fails to start, with the read past its end");
        counts.count(6);
        return 0;
    }
    require(total == size, "the progress total is the file's size");
    // One frame for the whole file, as the runs keep it from record to record.
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        counts.count(static_cast<std::size_t>(outcome));
        require(characters <= size, "the progress never passes the file's size");
        if (outcome == RecordOutcome::Record) {
            checkFrame(frame, reader);
        } else if (outcome != RecordOutcome::StartAddress) {
            break;
        }
        // A record ends with its checksum or its type; the file must hold one more character.
        require(!reader.atEnd(), "a record read whole is never the file's last character");
        reader.skipToNextRecord();
    }
    return 0;
}
