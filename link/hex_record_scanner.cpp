#include "link/hex_record_scanner.h"

#include <utility>

#include "system/standard_error.h"

namespace kl720 {

namespace {

constexpr std::size_t kHeaderLength = 4;  // count, address high and low, type

// What the type byte alone refuses: a type no loader knows, or a data or start-address record
// too long for the frame buffer.
std::optional<RecordOutcome> headerFault(const HexRecord& record) {
    switch (record.type()) {
        case kDataRecord:
        case kStartSegmentRecord:
        case kStartLinearRecord:
            if (record.count() > kLargestDataCount) {
                return RecordOutcome::TooLong;
            }
            return std::nullopt;
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
        case kEndOfFileRecord:
            return std::nullopt;
        default:
            return RecordOutcome::UnknownType;
    }
}

// The bytes the sender reads of a record of a known type, its header included.
std::size_t sentLength(const HexRecord& record) {
    switch (record.type()) {
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
            return kHeaderLength + 3;  // two page bytes and the checksum, whatever the count says
        case kEndOfFileRecord:
            return kHeaderLength;  // its checksum is never sent nor needed
        default:
            return kHeaderLength + record.count() + 1u;
    }
}

bool isBlankOrLineEnd(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

HexRecordScanner::HexRecordScanner(FileSnapshot& file, std::function<void()> characterRead)
    : content_(file.bytes()), characterRead_(std::move(characterRead)), size_(content_.size()) {}

// Past the last character, as a read past a file's end.
std::uint8_t HexRecordScanner::readCharacter() {
    if (position_ >= size_) {
        throw readPastEndOfFile();
    }
    const auto c = static_cast<std::uint8_t>(content_[static_cast<std::size_t>(position_)]);
    ++position_;
    if (characterRead_) {
        characterRead_();
    }
    return c;
}

void HexRecordScanner::skipPastColon() {
    while (readCharacter() != ':' && !atEnd()) {
    }
}

std::optional<RecordOutcome> HexRecordScanner::readByte(HexRecord& record, bool fileMayEndAfter) {
    int digits[2];
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t c = readCharacter();
        if (atEnd() && !(fileMayEndAfter && i == 1)) {
            return RecordOutcome::Truncated;
        }
        digits[i] = recordDigitValue(c);
        if (digits[i] < 0) {
            return RecordOutcome::BadCharacter;
        }
    }
    record.bytes.at(record.length++) =
        static_cast<std::uint8_t>((digits[0] * 16 + digits[1]) & 0xFF);
    return std::nullopt;
}

std::optional<RecordOutcome> HexRecordScanner::readBytesUpTo(HexRecord& record,
                                                             std::size_t length) {
    while (record.length < length) {
        if (const auto fault = readByte(record, false)) {
            return fault;
        }
    }
    return std::nullopt;
}

std::optional<RecordOutcome> HexRecordScanner::scanRecord(HexRecord& record) {
    record.length = 0;
    if (const auto fault = readBytesUpTo(record, kHeaderLength)) {
        return fault;
    }
    if (const auto fault = headerFault(record)) {
        return fault;
    }
    return readBytesUpTo(record, sentLength(record));
}

std::optional<RecordOutcome> HexRecordScanner::readEndOfFileChecksum(HexRecord& record) {
    return readByte(record, true);
}

bool HexRecordScanner::onlyBlanksLeft() {
    while (!atEnd()) {
        if (!isBlankOrLineEnd(readCharacter())) {
            return false;
        }
    }
    return true;
}

}  // namespace kl720
