#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/hex_record_outcome.h"
#include "link/hex_record_scanner.h"
#include "link/record_frame.h"

namespace kl720 {

// Types 02 and 04: the frames that move the loader to another 64 KiB page.
constexpr bool isExtendedAddress(const RecordFrame& frame) {
    return frame.recordType == kExtendedSegmentRecord || frame.recordType == kExtendedLinearRecord;
}

// Reads an Intel HEX-86 file one character at a time, from the bytes its snapshot took, and turns
// each record into a frame. Progress advances after every character read. The reader takes no
// time of its own: the pause the instrument needs before an extended-address frame is the
// sender's.
class HexRecordReader {
  public:
    HexRecordReader(std::function<void(std::uint32_t total)> setProgressTotal,
                    std::function<void()> advanceProgress);
    HexRecordReader(const HexRecordReader&) = delete;
    HexRecordReader& operator=(const HexRecordReader&) = delete;

    // Takes the file's bytes (read now if no one has yet) and skips to the first ":". Throws
    // StandardError when the file cannot be read or is too large, or is empty (the first read
    // goes past its end).
    void start(FileSnapshot& file);
    bool atEnd() const { return !scanner_ || scanner_->atEnd(); }
    // After start(). A record that fails leaves the frame as it was.
    RecordOutcome readRecord(RecordFrame& frame);
    void skipToNextRecord();
    // Lets the bytes go before the reader does.
    void finish();

    std::uint32_t pageBase() const { return pageBase_; }
    std::uint32_t loadAddress() const { return loadAddress_; }

  private:
    HexRecordScanner& scanner() { return scanner_.value(); }
    void takeDataRecord(const HexRecord& record, RecordFrame& frame);
    void takePageRecord(const HexRecord& record, RecordFrame& frame);

    std::function<void(std::uint32_t)> setProgressTotal_;
    std::function<void()> advanceProgress_;
    std::optional<HexRecordScanner> scanner_;
    std::uint32_t pageBase_ = 0;
    std::uint32_t loadAddress_ = 0;
};

}  // namespace kl720
