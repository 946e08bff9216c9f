#include "journal/journal_reader.h"

#include <cerrno>

#include "system/standard_error.h"

namespace kl720 {

namespace {

// The record being read: its text and fields as they grow, and where its quotes are. A record
// found too long is read to its end all the same, its bytes no longer kept.
class RecordParse {
  public:
    explicit RecordParse(JournalRecord& record) : record_(record) { record_.fields.emplace_back(); }

    // Takes one byte of the record; false once the byte ends it (a line end outside quotes).
    bool take(char c) {
        if (c == '\n' && state_ != State::Quoted) {
            return false;
        }
        if (!record_.tooLong && record_.text.size() >= kLongestJournalRecord) {
            record_.tooLong = true;
            record_.text.clear();
            record_.fields.assign(1, std::string());
        }
        if (!record_.tooLong) {
            record_.text.push_back(c);
        }
        field(c);
        return true;
    }

    // Once the record has ended: a carriage return before its line end is not part of its last
    // field.
    void finish(bool ended) {
        record_.ended = ended;
        record_.openQuote = state_ == State::Quoted;
        if (record_.tooLong) {
            record_.fields.clear();
            return;
        }
        if (ended && record_.text.ends_with('\r')) {
            record_.crLf = true;
            record_.text.pop_back();
            if (!record_.fields.back().empty()) {
                record_.fields.back().pop_back();
            }
        }
    }

  private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    void keep(char c) {
        if (!record_.tooLong) {
            record_.fields.back().push_back(c);
        }
    }

    void field(char c) {
        if (state_ == State::Quoted) {
            if (c == '"') {
                state_ = State::QuoteInQuoted;
            } else {
                keep(c);
            }
            return;
        }
        if (state_ == State::QuoteInQuoted && c == '"') {
            keep('"');  // a doubled quote inside a quoted field
            state_ = State::Quoted;
            return;
        }
        if (c == ';') {
            if (!record_.tooLong) {
                record_.fields.emplace_back();
            }
            state_ = State::FieldStart;
        } else if (c == '"' && state_ == State::FieldStart) {
            state_ = State::Quoted;
        } else {
            keep(c);  // after a closing quote too: kept as it is
            state_ = State::Unquoted;
        }
    }

    JournalRecord& record_;
    State state_ = State::FieldStart;
};

}  // namespace

int JournalReader::nextByte() {
    if (position_ == held_) {
        held_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        position_ = 0;
        if (held_ == 0) {
            if (std::ferror(file_)) {
                throw fileFailure(errno != 0 ? errno : EIO);
            }
            return -1;
        }
    }
    return static_cast<unsigned char>(buffer_[position_++]);
}

std::optional<JournalRecord> JournalReader::next() {
    int byte = nextByte();
    if (byte < 0) {
        return std::nullopt;
    }
    JournalRecord record;
    record.line = line_;
    RecordParse parse(record);
    bool ended = false;
    for (; byte >= 0; byte = nextByte()) {
        const char c = static_cast<char>(byte);
        if (c == '\n') {
            ++line_;
        }
        if (!parse.take(c)) {
            ended = true;
            break;
        }
    }
    parse.finish(ended);
    return record;
}

}  // namespace kl720
