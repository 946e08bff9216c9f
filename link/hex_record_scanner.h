#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "link/hex_record_outcome.h"
#include "link/record_frame.h"
#include "system/file_snapshot.h"

namespace kl720 {

// The largest ".h86" file a run holds whole, and reads at all: a whole 1 MiB flash written one
// data byte a record stays well below it.
inline constexpr std::uint64_t kLargestHexFile = 32u * 1024u * 1024u;
inline constexpr FileExtent kHexFileExtent{kLargestHexFile, true};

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

// One record's bytes as the file holds them, count first: the address's high and low bytes, the
// type, then as far as the record was read its data and its own checksum.
struct HexRecord {
    std::array<std::uint8_t, kLargestDataCount + 5> bytes{};
    std::size_t length = 0;  // bytes read

    std::uint8_t count() const { return bytes[0]; }
    std::uint8_t addressHigh() const { return bytes[1]; }
    std::uint8_t addressLow() const { return bytes[2]; }
    std::uint8_t type() const { return bytes[3]; }
};

// The rules both the sender and the whole-file check read a ".h86" file by, one character at a
// time, so that the check refuses exactly what would stop the sending half-way. Two digits make
// a byte, each digit running on to "Z" and the byte keeping the low eight bits of the sum. A
// record character that is the file's last one makes the record truncated: the end of the file
// is its size when opened.
class HexRecordScanner {
  public:
    // Reads the file's snapshot, taking it now if no one has yet; `characterRead` (which may be
    // empty) is called after every character read. Throws StandardError when the file cannot be
    // read or is larger than a ".h86" file may be.
    HexRecordScanner(FileSnapshot& file, std::function<void()> characterRead);

    std::uint64_t size() const { return size_; }
    bool atEnd() const { return position_ >= size_; }

    // Past the next ":", or to the end of the file. The first character is read before any test
    // for the end: with nothing left to read (an empty file) it throws StandardError.
    void skipPastColon();

    // Reads the record that follows a ":" as far as the sender reads it: a data, start-address or
    // extended-address record to its checksum, an end-of-file record to its type. Nothing when it
    // was read so far; otherwise the fault that stopped it.
    std::optional<RecordOutcome> scanRecord(HexRecord& record);

    // The end-of-file record's checksum, which the sender never reads: the file may end right
    // after it.
    std::optional<RecordOutcome> readEndOfFileChecksum(HexRecord& record);

    // Reads the rest of the file: true when it holds only blanks and line ends.
    bool onlyBlanksLeft();

  private:
    std::uint8_t readCharacter();
    std::optional<RecordOutcome> readByte(HexRecord& record, bool fileMayEndAfter);
    std::optional<RecordOutcome> readBytesUpTo(HexRecord& record, std::size_t length);

    std::string_view content_;
    std::function<void()> characterRead_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace kl720
