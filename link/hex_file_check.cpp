#include "link/hex_file_check.h"

#include <cstdint>

#include "link/record_frame.h"

namespace kl720 {

namespace {

bool sumsToZero(const HexRecord& record) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < record.length; ++i) {
        sum += record.bytes[i];
    }
    return (sum & 0xFFu) == 0;
}

bool isExtendedAddress(const HexRecord& record) {
    return record.type() == kExtendedSegmentRecord || record.type() == kExtendedLinearRecord;
}

std::optional<RecordOutcome> checkExtendedAddress(const HexRecord& record) {
    if (record.count() != 2) {
        return RecordOutcome::BadExtendedAddress;  // the sender takes two data bytes whatever
    }
    if (!sumsToZero(record)) {
        return RecordOutcome::BadChecksum;
    }
    const std::uint8_t high = record.bytes[4];
    const std::uint8_t low = record.bytes[5];
    if (record.type() == kExtendedSegmentRecord) {
        // The page is the segment's top four bits: lower bits would move the data off the page.
        if ((high & 0x0F) != 0 || low != 0) {
            return RecordOutcome::BadExtendedAddress;
        }
    } else if (high != 0) {
        return RecordOutcome::BadExtendedAddress;  // the page byte is the value's low byte
    }
    return std::nullopt;
}

// The sender stops at the end-of-file record's type; the check reads its checksum as well.
std::optional<RecordOutcome> checkEndOfFileRecord(HexRecordScanner& scanner, HexRecord& record) {
    if (const auto fault = scanner.readEndOfFileChecksum(record)) {
        return fault;
    }
    if (record.count() != 0) {
        return RecordOutcome::TooLong;
    }
    if (!sumsToZero(record)) {
        return RecordOutcome::BadChecksum;
    }
    return std::nullopt;
}

// The next record as the sender reads it, then by the tests the sender cannot make.
std::optional<RecordOutcome> readCheckedRecord(HexRecordScanner& scanner, HexRecord& record) {
    if (const auto fault = scanner.scanRecord(record)) {
        return fault;
    }
    if (record.type() == kEndOfFileRecord) {
        return checkEndOfFileRecord(scanner, record);
    }
    if (isExtendedAddress(record)) {
        return checkExtendedAddress(record);
    }
    if (!sumsToZero(record)) {
        return RecordOutcome::BadChecksum;
    }
    return std::nullopt;
}

}  // namespace

std::optional<RecordOutcome> checkHexFile(FileSnapshot& file) {
    return checkHexFile(file, [](const HexRecord&) {});
}

std::optional<RecordOutcome> checkHexFile(
    FileSnapshot& file, const std::function<void(const HexRecord&)>& recordPassed) {
    HexRecordScanner scanner(file, {});
    scanner.skipPastColon();
    while (!scanner.atEnd()) {
        HexRecord record;
        if (const auto fault = readCheckedRecord(scanner, record)) {
            return fault;
        }
        recordPassed(record);
        if (record.type() == kEndOfFileRecord) {
            return scanner.onlyBlanksLeft() ? std::nullopt
                                            : std::optional(RecordOutcome::DataAfterEnd);
        }
        scanner.skipPastColon();
    }
    return RecordOutcome::MissingEndOfFile;
}

}  // namespace kl720
