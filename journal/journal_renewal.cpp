#include "journal/journal_renewal.h"

#include <cerrno>
#include <chrono>

#include "journal/journal_chain.h"
#include "journal/run_journal.h"
#include "system/file_platform.h"
#include "system/local_time.h"
#include "system/paths.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

// An earlier journal keeps its own name when every name tried for its moment is taken.
constexpr int kMostAsideNames = 100;

// `size` bytes at `offset`, as many as there are; none when they cannot be read (errno set).
std::optional<std::string> bytesAt(int fd, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::ptrdiff_t read =
            platform::readAt(fd, bytes.data() + got, size - got, offset + got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

// Whether `start`, the journal's first bytes, is this version's header line.
bool startsWithHeader(std::string_view start) {
    if (start.starts_with(kJournalByteOrderMark)) {
        start.remove_prefix(kJournalByteOrderMark.size());
    }
    if (!start.starts_with(kJournalHeader)) {
        return false;
    }
    start.remove_prefix(kJournalHeader.size());
    return start.starts_with("\n") || start.starts_with("\r\n");
}

// The `chaine` ending `tail`, the journal's last bytes, or kChainStart when its last line ends
// in none.
std::string lastChain(std::string_view tail) {
    if (tail.ends_with("\n")) {
        tail.remove_suffix(1);
    }
    if (tail.ends_with("\r")) {
        tail.remove_suffix(1);
    }
    const std::size_t length = kChainStart.size();
    if (tail.size() > length && tail[tail.size() - length - 1] == ';' &&
        looksLikeChain(tail.substr(tail.size() - length))) {
        return std::string(tail.substr(tail.size() - length));
    }
    return std::string(kChainStart);
}

// Renames the journal at `path` aside, to the first name free for this moment. The cause when
// it cannot.
std::optional<std::string> renameAside(const std::string& path) {
    const std::string stamp = compactLocalTime(std::chrono::system_clock::now());
    for (int n = 1; n <= kMostAsideNames; ++n) {
        if (platform::renameWithoutReplacing(path, asideName(path, stamp, n))) {
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return systemErrorText(errno);
        }
    }
    return systemErrorText(EEXIST);
}

}  // namespace

std::string asideName(const std::string& path, std::string_view stamp, int n) {
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !isPathSeparator(path[nameStart - 1])) {
        --nameStart;
    }
    // The extension is the name's last dot and what follows, unless the name starts with it.
    std::size_t extension = path.rfind('.');
    if (extension == std::string::npos || extension <= nameStart) {
        extension = path.size();
    }
    std::string aside = path.substr(0, extension) + "-" + std::string(stamp);
    if (n > 1) {
        aside += "-" + std::to_string(n);
    }
    return aside + path.substr(extension);
}

LinePlace placeForLine(int fd, const std::string& path, std::uint64_t size) {
    LinePlace place;
    if (!platform::leadsToOpenFile(path, fd)) {
        place.elsewhere = true;
        return place;
    }
    if (size == 0) {
        place.prefix = std::string(kJournalByteOrderMark) + std::string(kJournalHeader) + "\n";
        place.previousChain = std::string(kChainStart);
        return place;
    }
    const std::size_t headerLength = kJournalByteOrderMark.size() + kJournalHeader.size() + 2;
    const std::size_t tailLength = kChainStart.size() + 3;  // ";", the chain, CR, LF
    const auto start = bytesAt(fd, 0, headerLength);
    const auto tail = bytesAt(fd, size > tailLength ? size - tailLength : 0, tailLength);
    if (!start || !tail) {
        place.problem = systemErrorText(errno);
        return place;
    }
    if (!startsWithHeader(*start)) {
        place.problem = renameAside(path);
        place.elsewhere = !place.problem;
        return place;
    }
    place.prefix = tail->ends_with("\n") ? "" : "\n";
    place.previousChain = lastChain(*tail);
    return place;
}

}  // namespace kl720
