#include "system/run_journal.h"

#include <atomic>
#include <cerrno>

#include "system/file_platform.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

// Writes all of `text`; a write cut short goes on with the rest. Returns false with errno set.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const std::ptrdiff_t written = platform::writeSome(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name beside the journal that no other writer uses, in this process or another.
std::string freshNameBeside(const std::string& path) {
    static std::atomic<unsigned> made{0};
    return path + "." + std::to_string(platform::processId()) + "-" + std::to_string(made++) +
           ".tmp";
}

// Makes the journal with its header line. The header is written under a name of its own first
// and put in place only where no journal is yet, so that a program appending meanwhile never
// sees a journal without its header, and two programs making it at once leave one header.
std::optional<std::string> createJournal(const std::string& path) {
    const std::string fresh = freshNameBeside(path);
    const int fd = platform::openForWriting(fresh, 0666);
    if (fd < 0) {
        return systemErrorText(errno);
    }
    const std::string header = std::string(kJournalHeader) + "\n";
    bool written = writeAll(fd, header);
    int problem = errno;
    if (!platform::closeFile(fd) && written) {
        written = false;
        problem = errno;
    }
    if (written && (platform::placeUnlessPresent(fresh, path) || errno == EEXIST)) {
        platform::removeFile(fresh);  // still there when another writer made the journal first
        return std::nullopt;
    }
    if (written) {
        problem = errno;
    }
    platform::removeFile(fresh);
    return systemErrorText(problem);
}

}  // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted.push_back(c);
        if (c == '"') {
            quoted.push_back('"');
        }
    }
    quoted.push_back('"');
    return quoted;
}

std::string journalLine(const JournalEntry& entry) {
    const std::string duration = std::to_string(entry.durationMs);
    std::string line;
    for (const std::string_view field :
         {std::string_view(entry.start), std::string_view(duration),
          std::string_view(entry.program), std::string_view(entry.operation),
          std::string_view(entry.port), std::string_view(entry.speed), std::string_view(entry.file),
          std::string_view(entry.sha256), std::string_view(entry.sectors),
          std::string_view(entry.result)}) {
        if (!line.empty()) {
            line.push_back(';');
        }
        line.append(csvField(field));
    }
    line.push_back('\n');
    return line;
}

std::optional<std::string> appendToJournal(const std::string& path, const JournalEntry& entry) {
    int fd = platform::openForAppending(path);
    if (fd < 0 && errno == ENOENT) {
        if (auto problem = createJournal(path)) {
            return problem;
        }
        fd = platform::openForAppending(path);
    }
    if (fd < 0) {
        return systemErrorText(errno);
    }
    const std::string line = journalLine(entry);
    const bool written = platform::appendInOnePiece(fd, line.data(), line.size());
    const int writeProblem = errno;
    if (!platform::closeFile(fd) && written) {
        return systemErrorText(errno);
    }
    if (!written) {
        return systemErrorText(writeProblem);
    }
    return std::nullopt;
}

}  // namespace kl720
