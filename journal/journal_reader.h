#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kl720 {

// The longest line of a journal read: well past any line the programs write (a full path of a
// few thousand bytes at the most), short enough to hold in memory.
inline constexpr std::size_t kLongestJournalRecord = 1024 * 1024;

// One line of a journal as the file holds it: a record of semicolon-separated values, which a
// quoted field may spread over several of the file's lines.
struct JournalRecord {
    std::size_t line = 0;             // the file's line it starts on, the header's being 1
    std::string text;                 // its bytes, without its line end
    std::vector<std::string> fields;  // its fields, their quotes taken off
    bool crLf = false;                // it ends in CR LF, as the programs never write it
    bool ended = true;                // it has its line end; the file's last may have none
    bool openQuote = false;           // a quoted field is still open at the end of the file
    bool tooLong = false;  // longer than kLongestJournalRecord; its text and fields left out
};

// Reads a journal record by record, from an open file it does not own.
class JournalReader {
  public:
    explicit JournalReader(std::FILE* file) : file_(file) {}

    // The next record; none at the end of the file. Throws StandardError when the file cannot be
    // read.
    std::optional<JournalRecord> next();

  private:
    // The next byte, or -1 at the end of the file.
    int nextByte();

    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::size_t held_ = 0;
    std::size_t position_ = 0;
    std::size_t line_ = 1;
};

}  // namespace kl720
