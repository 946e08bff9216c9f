#include "journal/run_journal.h"

#include <cerrno>
#include <thread>

#include "journal/journal_chain.h"
#include "journal/journal_renewal.h"
#include "system/file_platform.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when none starts
// there; `invalidLength` is then the length of the longest start of one (at least 1), which one
// U+FFFD stands for, as Unicode recommends.
std::size_t characterLength(std::string_view text, std::size_t& invalidLength) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    invalidLength = 1;
    if (lead < 0x80u) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char secondLow = 0x80u;  // the range the second byte must be in
    unsigned char secondHigh = 0xBFu;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        secondLow = lead == 0xE0u ? 0xA0u : 0x80u;   // no overlong form
        secondHigh = lead == 0xEDu ? 0x9Fu : 0xBFu;  // no surrogate
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        secondLow = lead == 0xF0u ? 0x90u : 0x80u;   // no overlong form
        secondHigh = lead == 0xF4u ? 0x8Fu : 0xBFu;  // nothing past U+10FFFF
    } else {
        return 0;  // a continuation byte alone, C0, C1 or F5 to FF
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) {
            return 0;
        }
        const unsigned char next = byte(i);
        const bool fits = i == 1 ? next >= secondLow && next <= secondHigh : isContinuation(next);
        if (!fits) {
            return 0;
        }
        invalidLength = i + 1;
    }
    return length;
}

// A spreadsheet takes a cell that starts with one of these for a formula.
bool looksLikeAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// The journal's lines may be chained only one writer at a time: a journal renamed aside while this
// writer waited, or by this writer, takes the line in the file now at its name, after as many
// renamings as another writer can make meanwhile, which is few.
constexpr int kMostRenamings = 4;

std::optional<std::string> appendToRenamedJournal(const std::string& path,
                                                  const JournalEntry& entry,
                                                  const JournalWait& wait) {
    thread_local int renamings = 0;
    if (renamings >= kMostRenamings) {
        return std::string(kJournalKeepsMoving);
    }
    ++renamings;
    auto problem = appendToJournal(path, entry, wait);
    --renamings;
    return problem;
}

bool stopped(const JournalWait& wait) {
    return wait.stop && wait.stop();
}

// Tries for the lock until it is held, the file system keeps none, the wait's bound has passed or
// its stop says so once the least wait has passed; HeldByAnother then.
platform::LockAttempt lockWithin(int fd, const JournalWait& wait) {
    constexpr auto kRetryPeriod = std::chrono::milliseconds(10);
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        const platform::LockAttempt attempt = platform::tryLockWholeFile(fd);
        const auto waited = std::chrono::steady_clock::now() - started;
        if (attempt != platform::LockAttempt::HeldByAnother || waited >= wait.most ||
            (waited >= wait.leastAfterStop && stopped(wait))) {
            return attempt;
        }
        std::this_thread::sleep_for(kRetryPeriod);
    }
}

// Appends the entry's line to the open journal under its lock. Returns the cause when it cannot.
std::optional<std::string> appendLocked(int fd, const std::string& path, const JournalEntry& entry,
                                        const JournalWait& wait) {
    const auto facts = platform::openFileFacts(fd);
    if (!facts) {
        return systemErrorText(errno);
    }
    if (!facts->ordinary) {
        return std::string(kNotAnOrdinaryFile);
    }
    const LinePlace place = placeForLine(fd, path, facts->size);
    if (place.problem) {
        return place.problem;
    }
    if (place.elsewhere) {
        return appendToRenamedJournal(path, entry, wait);
    }
    const std::string text = place.prefix + journalLine(entry, place.previousChain);
    if (!platform::appendAll(fd, text.data(), text.size())) {
        const int problem = errno;
        // No half line for the next run's line to join.
        platform::truncateFile(fd, facts->size);
        return systemErrorText(problem);
    }
    return std::nullopt;
}

}  // namespace

std::string validUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        std::size_t invalidLength = 1;
        const std::size_t length = characterLength(text, invalidLength);
        if (length > 0) {
            valid.append(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            valid.append(kReplacementCharacter);
            text.remove_prefix(invalidLength);
        }
    }
    return valid;
}

std::string csvField(std::string_view text) {
    std::string field = validUtf8(text);
    if (looksLikeAFormula(field)) {
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(";\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted.push_back(c);
        if (c == '"') {
            quoted.push_back('"');
        }
    }
    quoted.push_back('"');
    return quoted;
}

std::string journalFields(const JournalEntry& entry) {
    const std::string duration = std::to_string(entry.durationMs);
    std::string fields;
    bool first = true;
    for (const std::string_view field :
         {std::string_view(entry.start), std::string_view(duration),
          std::string_view(entry.program), std::string_view(entry.operation),
          std::string_view(entry.port), std::string_view(entry.speed), std::string_view(entry.file),
          std::string_view(entry.sha256), std::string_view(entry.sectors),
          std::string_view(entry.result), std::string_view(entry.station),
          std::string_view(entry.account), std::string_view(entry.instrument),
          std::string_view(entry.state)}) {
        if (!first) {
            fields.push_back(';');
        }
        first = false;
        fields.append(csvField(field));
    }
    return fields;
}

std::string journalLine(const JournalEntry& entry, std::string_view previousChain) {
    const std::string fields = journalFields(entry);
    return fields + ";" + chainAfter(previousChain, fields) + "\n";
}

std::optional<std::string> appendToJournal(const std::string& path, const JournalEntry& entry,
                                           const JournalWait& wait) {
    const int fd = platform::openForAppending(path);
    if (fd < 0) {
        return systemErrorText(errno);
    }
    // The lock makes the checks and the write one step against every other writer: one header,
    // lines that never mix. Where the file system keeps no locks, the line still goes in one
    // appending write.
    const platform::LockAttempt lock = lockWithin(fd, wait);
    std::optional<std::string> problem;
    if (lock == platform::LockAttempt::HeldByAnother) {
        problem = std::string(stopped(wait) ? kJournalWaitStopped : kJournalLockedTooLong);
    } else {
        problem = appendLocked(fd, path, entry, wait);
    }
    if (lock == platform::LockAttempt::Held) {
        platform::unlockFile(fd);
    }
    if (!platform::closeFile(fd) && !problem) {
        problem = systemErrorText(errno);
    }
    return problem;
}

}  // namespace kl720
