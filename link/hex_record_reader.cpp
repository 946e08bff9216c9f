/*
 * Turns scanned HEX records into the frames sent to the loader, each with the reply it must bring.
 * After start() has passed the first colon, readRecord() and skipToNextRecord() alternate until
 * the end of the file. A page record sets a base that later data records add to their offset, so
 * the records must be read in file order.
 */
#include "link/hex_record_reader.h"

#include <algorithm>
#include <utility>

namespace kl720 {

namespace {

// Only the type is sent, and the reply is 0x100 - 1, by the same rule as for page frames.
void takeEndOfFileRecord(RecordFrame& frame) {
    frame.frameBytes[0] = kEndOfFileRecord;
    frame.recordType = kEndOfFileRecord;
    frame.sendCount = 1;
    frame.expectedReply = 0xFF;
}

}  // namespace

HexRecordReader::HexRecordReader(std::function<void(std::uint32_t)> setProgressTotal,
                                 std::function<void()> advanceProgress)
    : setProgressTotal_(std::move(setProgressTotal)),
      advanceProgress_(std::move(advanceProgress)) {}

void HexRecordReader::start(FileSnapshot& file) {
    finish();
    scanner_.emplace(file, advanceProgress_);
    // The total is set before the first skip, which already advances the progress.
    setProgressTotal_(static_cast<std::uint32_t>(scanner_->size()));
    // A page left from an earlier file would shift this file's load addresses.
    pageBase_ = 0;
    loadAddress_ = 0;
    scanner_->skipPastColon();
}

void HexRecordReader::skipToNextRecord() {
    scanner().skipPastColon();
}

void HexRecordReader::finish() {
    scanner_.reset();
}

RecordOutcome HexRecordReader::readRecord(RecordFrame& frame) {
    HexRecord record;
    // Unknown types and overlong data records end here, before the frame is touched, which also
    // bounds the copy made for a data record.
    if (const auto fault = scanner().scanRecord(record)) {
        return *fault;
    }
    switch (record.type()) {
        case kDataRecord:
            takeDataRecord(record, frame);
            return RecordOutcome::Record;
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
            takePageRecord(record, frame);
            return RecordOutcome::Record;
        case kEndOfFileRecord:
            takeEndOfFileRecord(frame);
            return RecordOutcome::Record;
        default:
            return RecordOutcome::StartAddress;  // read to its checksum, then passed over
    }
}

// The type goes first and the count and address behind it; the checksum stays in the buffer
// behind the data, as the reply the instrument must give.
void HexRecordReader::takeDataRecord(const HexRecord& record, RecordFrame& frame) {
    const std::uint8_t count = record.count();
    frame.frameBytes[0] = kDataRecord;
    frame.frameBytes[1] = count;
    frame.frameBytes[2] = record.addressHigh();
    frame.frameBytes[3] = record.addressLow();
    // Copies count + 1 bytes, the checksum included. The record 03 00 30 00 02 33 7A 1E becomes 00
    // 03 00 30 02 33 7A 1E, with 7 bytes to send and 1E as the reply; reordering the header leaves
    // the sum, and so the checksum, valid.
    std::copy(record.bytes.begin() + 4, record.bytes.begin() + 5 + count,
              frame.frameBytes.begin() + 4);
    frame.recordType = kDataRecord;
    frame.sendCount = static_cast<std::uint8_t>(count + 4);
    frame.expectedReply = record.bytes[count + 4u];
    frame.recordOffset =
        static_cast<std::uint16_t>(record.addressHigh() * 256 + record.addressLow());
    loadAddress_ = frame.recordOffset + pageBase_;
}

// A segment's page is its top four bits, a linear address's page its low byte.
void HexRecordReader::takePageRecord(const HexRecord& record, RecordFrame& frame) {
    const std::uint8_t type = record.type();
    frame.page = type == kExtendedSegmentRecord ? static_cast<std::uint8_t>(record.bytes[4] >> 4)
                                                : record.bytes[5];
    frame.frameBytes[0] = type;
    frame.frameBytes[1] = frame.page;
    frame.recordType = type;
    frame.sendCount = 2;
    // The frame differs from the record, so the file's checksum does not fit it: type 02 with page
    // 1 gives 0x100 - 3 = 0xFD.
    frame.expectedReply = static_cast<std::uint8_t>(0x100 - (type + frame.page));
    // Page 1 places the data records that follow from 0x10000 up, until another page record or
    // start().
    pageBase_ = frame.page * 0x10000u;
    loadAddress_ = pageBase_;
}

}  // namespace kl720
