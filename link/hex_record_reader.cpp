#include "link/hex_record_reader.h"

#include <cerrno>

#include "settings/file_platform.h"
#include "settings/standard_error.h"

namespace kl720 {

HexRecordReader::HexRecordReader(std::function<void(std::uint32_t)> setProgressTotal,
                                 std::function<void()> advanceProgress)
    : setProgressTotal_(std::move(setProgressTotal)),
      advanceProgress_(std::move(advanceProgress)) {}

HexRecordReader::~HexRecordReader() {
    finish();
}

void HexRecordReader::start(const std::string& path) {
    finish();
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        throw fileFailure(errno);
    }
    const std::optional<std::uint64_t> size = platform::openFileSize(file_);
    if (!size) {
        const int error = errno;
        finish();
        throw fileFailure(error);
    }
    size_ = *size;
    position_ = 0;
    setProgressTotal_(static_cast<std::uint32_t>(size_));
    pageBase_ = 0;
    loadAddress_ = 0;
    skipPastColon();
}

std::uint8_t HexRecordReader::readCharacter() {
    const int c = std::fgetc(file_);
    if (c == EOF) {
        const bool failed = std::ferror(file_) != 0;
        const int error = errno;
        finish();
        throw failed ? fileFailure(error) : readPastEndOfFile();
    }
    ++position_;
    advanceProgress_();
    return static_cast<std::uint8_t>(c);
}

void HexRecordReader::skipPastColon() {
    // The first character is read before any test for the end of the file.
    while (readCharacter() != ':' && !atEnd()) {
    }
}

void HexRecordReader::skipToNextRecord() {
    skipPastColon();
}

RecordOutcome HexRecordReader::readRecord(RecordFrame& frame) {
    unsigned bound = 16;  // until the type byte is known
    for (unsigned i = 0; i < bound + 1; ++i) {
        int digits[2];
        for (int& digit : digits) {
            const std::uint8_t c = readCharacter();
            if (atEnd()) {
                return RecordOutcome::Truncated;
            }
            digit = recordDigitValue(c);
            if (digit < 0) {
                return RecordOutcome::BadCharacter;
            }
        }
        frame.frameBytes[i] = static_cast<std::uint8_t>(digits[0] * 16 + digits[1]);
        if (i != 3) {
            continue;
        }
        // The type byte has just been read: put it first and rebuild the header behind it.
        const std::uint8_t count = frame.frameBytes[0];
        const std::uint8_t high = frame.frameBytes[1];
        const std::uint8_t low = frame.frameBytes[2];
        const std::uint8_t type = frame.frameBytes[3];
        bound = (count + 4u) & 0xFFu;
        frame.frameBytes[0] = type;
        frame.recordType = type;
        switch (type) {
            case kExtendedSegmentRecord:
            case kExtendedLinearRecord:
                frame.frameBytes[1] = 0;
                bound = 6;
                break;
            case kEndOfFileRecord:
                bound = 1;
                frame.expectedReply = 0xFF;
                break;
            case kDataRecord:
                if (count > kLargestDataCount) {
                    return RecordOutcome::TooLong;
                }
                frame.frameBytes[1] = count;
                frame.frameBytes[2] = high;
                frame.frameBytes[3] = low;
                frame.recordOffset = static_cast<std::uint16_t>(high * 256 + low);
                loadAddress_ = frame.recordOffset + pageBase_;
                break;
            case kStartSegmentRecord:
            case kStartLinearRecord:
                if (count > kLargestDataCount) {
                    return RecordOutcome::TooLong;
                }
                break;  // read to its checksum, then passed over
            default:
                return RecordOutcome::UnknownType;
        }
    }
    switch (frame.recordType) {
        case kDataRecord:
            frame.expectedReply = frame.frameBytes[bound];
            frame.sendCount = static_cast<std::uint8_t>(bound);
            break;
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
            frame.page = frame.recordType == kExtendedSegmentRecord
                             ? static_cast<std::uint8_t>(frame.frameBytes[4] >> 4)
                             : frame.frameBytes[5];
            frame.frameBytes[1] = frame.page;
            frame.sendCount = 2;
            frame.expectedReply =
                static_cast<std::uint8_t>(0x100 - (frame.recordType + frame.page));
            pageBase_ = frame.page * 0x10000u;
            loadAddress_ = pageBase_;
            break;
        case kEndOfFileRecord:
            frame.sendCount = 1;
            break;
        default:
            return RecordOutcome::StartAddress;
    }
    return RecordOutcome::Record;
}

void HexRecordReader::finish() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace kl720
