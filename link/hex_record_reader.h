#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "link/record_frame.h"

namespace kl720 {

enum class RecordOutcome {
    Record,
    Truncated,     // the file ends inside the record
    BadCharacter,  // neither "0" to "9" nor "A" to "Z"
    TooLong,       // a data record of more than 26 bytes: it would overrun the frame buffer
    UnknownType,   // a record type that no loader on the instrument knows
    StartAddress,  // types 03 and 05: nothing to program, neither sent nor answered
    // Found only by the check of the whole file before it is sent:
    BadChecksum,         // a record whose own checksum does not match its bytes
    BadExtendedAddress,  // an 02 or 04 record that names no page the loader can take
    MissingEndOfFile,    // the file ends without its end-of-file record
    DataAfterEnd,        // more than blanks and line ends after the end-of-file record
};

// "0" to "9" are 0 to 9 and "A" to "Z" are 10 to 35; anything else is no digit (-1).
constexpr int recordDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 55;
    }
    return -1;
}

// Reads an Intel HEX-86 file one character at a time and turns each record into a frame. Only
// the current record is held. Progress advances after every character read. The reader takes no
// time of its own: the pause the instrument needs before an extended-address frame is the
// sender's.
// Types 02 and 04: the frames that move the loader to another 64 KiB page.
constexpr bool isExtendedAddress(const RecordFrame& frame) {
    return frame.recordType == kExtendedSegmentRecord || frame.recordType == kExtendedLinearRecord;
}

class HexRecordReader {
  public:
    HexRecordReader(std::function<void(std::uint32_t total)> setProgressTotal,
                    std::function<void()> advanceProgress);
    ~HexRecordReader();
    HexRecordReader(const HexRecordReader&) = delete;
    HexRecordReader& operator=(const HexRecordReader&) = delete;

    // Opens the file and skips to the first ":". Throws StandardError when the file cannot be
    // opened or read (an empty file: the first read goes past its end).
    void start(const std::string& path);
    bool atEnd() const { return position_ >= size_; }
    RecordOutcome readRecord(RecordFrame& frame);
    void skipToNextRecord();
    void finish();

    std::uint32_t pageBase() const { return pageBase_; }
    std::uint32_t loadAddress() const { return loadAddress_; }

  private:
    std::uint8_t readCharacter();
    void skipPastColon();

    std::function<void(std::uint32_t)> setProgressTotal_;
    std::function<void()> advanceProgress_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint32_t pageBase_ = 0;
    std::uint32_t loadAddress_ = 0;
};

}  // namespace kl720
