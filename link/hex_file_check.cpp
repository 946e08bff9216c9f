#include "link/hex_file_check.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/standard_error.h"

namespace kl720 {

namespace {

// The whole file in memory, read one character at a time as the sender reads it: a record
// character that is the file's last one makes the record truncated.
class FileText {
  public:
    explicit FileText(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            throw fileFailure(errno);
        }
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            text_.insert(text_.end(), chunk, chunk + n);
        }
        const bool failed = std::ferror(file) != 0;
        const int error = errno;
        std::fclose(file);
        if (failed) {
            throw fileFailure(error);
        }
    }

    bool atEnd() const { return position_ >= text_.size(); }
    std::uint8_t read() {
        if (atEnd()) {
            throw readPastEndOfFile();
        }
        return text_[position_++];
    }
    // Past the next ":", or to the end: the first character is read before the end is tested.
    void skipPastColon() {
        while (read() != ':' && !atEnd()) {
        }
    }
    // The rest of the file holds only blanks and line ends.
    bool onlyBlanksLeft() const {
        for (std::size_t i = position_; i < text_.size(); ++i) {
            const std::uint8_t c = text_[i];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                return false;
            }
        }
        return true;
    }

  private:
    std::vector<std::uint8_t> text_;
    std::size_t position_ = 0;
};

// One record's bytes as read, count first, up to the record's own checksum.
struct RawRecord {
    std::vector<std::uint8_t> bytes;
    std::uint8_t count() const { return bytes[0]; }
    std::uint8_t type() const { return bytes[3]; }
    bool sumsToZero() const {
        unsigned sum = 0;
        for (std::uint8_t b : bytes) {
            sum += b;
        }
        return (sum & 0xFFu) == 0;
    }
};

// Two digits as a byte; nothing when the record cannot be read on. `lastMayEnd` lets the
// file end right after these digits (the checksum of the end-of-file record, which the
// sender never reads).
std::optional<RecordOutcome> readByte(FileText& file, std::uint8_t& byte, bool lastMayEnd = false) {
    int digits[2];
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t c = file.read();
        if (file.atEnd() && !(lastMayEnd && i == 1)) {
            return RecordOutcome::Truncated;
        }
        digits[i] = recordDigitValue(c);
        if (digits[i] < 0) {
            return RecordOutcome::BadCharacter;
        }
    }
    byte = static_cast<std::uint8_t>((digits[0] * 16 + digits[1]) & 0xFF);
    return std::nullopt;
}

std::optional<RecordOutcome> checkExtendedAddress(const RawRecord& record) {
    if (record.count() != 2) {
        return RecordOutcome::BadExtendedAddress;  // the sender takes two data bytes whatever
    }
    if (!record.sumsToZero()) {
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

}  // namespace

std::optional<RecordOutcome> checkHexFile(const std::string& path) {
    FileText file(path);
    file.skipPastColon();
    while (!file.atEnd()) {
        RawRecord record;
        record.bytes.resize(4);
        for (std::uint8_t& byte : record.bytes) {
            if (const auto fault = readByte(file, byte)) {
                return fault;
            }
        }
        const std::uint8_t type = record.type();
        std::size_t total = 0;  // bytes of the record, its checksum included
        switch (type) {
            case kDataRecord:
            case kStartSegmentRecord:
            case kStartLinearRecord:
                if (record.count() > kLargestDataCount) {
                    return RecordOutcome::TooLong;
                }
                total = record.count() + 5u;
                break;
            case kExtendedSegmentRecord:
            case kExtendedLinearRecord:
                total = 7;  // what the sender reads, whatever the count says
                break;
            case kEndOfFileRecord:
                total = 5;
                break;
            default:
                return RecordOutcome::UnknownType;
        }
        while (record.bytes.size() < total) {
            std::uint8_t byte = 0;
            const bool endOfFileChecksum = type == kEndOfFileRecord;
            if (const auto fault = readByte(file, byte, endOfFileChecksum)) {
                return fault;
            }
            record.bytes.push_back(byte);
        }
        if (type == kEndOfFileRecord) {
            if (record.count() != 0) {
                return RecordOutcome::TooLong;
            }
            if (!record.sumsToZero()) {
                return RecordOutcome::BadChecksum;
            }
            return file.onlyBlanksLeft() ? std::nullopt
                                         : std::optional(RecordOutcome::DataAfterEnd);
        }
        if (type == kExtendedSegmentRecord || type == kExtendedLinearRecord) {
            if (const auto fault = checkExtendedAddress(record)) {
                return fault;
            }
        } else if (!record.sumsToZero()) {
            return RecordOutcome::BadChecksum;
        }
        file.skipPastColon();
    }
    return RecordOutcome::MissingEndOfFile;
}

}  // namespace kl720
