#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kl720 {

// What the journal's writer finds in the journal, under the lock on the whole file, before it
// adds its line: where the line goes, what comes before it, and what it chains from. A journal of
// an earlier version, whose first line is not this version's header, is never written into: it is
// renamed aside whole, and the line starts a new journal in its place.

// Given when a journal is renamed again and again while one line waits to go into it.
inline constexpr std::string_view kJournalKeepsMoving = "renommé sans cesse pendant l'écriture";

// Where one new line goes.
struct LinePlace {
    std::optional<std::string> problem;  // why the journal cannot take it, in the system's words
    // The file open is not the journal at its name any more: another writer renamed it aside
    // while this one waited for the lock, or this one just did. The line goes into the file at the
    // name now.
    bool elsewhere = false;
    std::string prefix;         // what goes before the line: the header, a line end, or nothing
    std::string previousChain;  // the `chaine` the line chains from
};

// For the journal open as `fd`, `size` bytes long, under its lock, and named `path`:
// - a file that `path` no longer leads to: elsewhere;
// - an empty file: the byte-order mark and the header first, the line chaining from kChainStart;
// - a journal whose first line is the header (a byte-order mark before it or not, its line end
//   LF or CR LF, as a program that wrote it again may leave it): a line end first when its last
//   line has none; the line chains from the last line's `chaine`, or from kChainStart when the
//   last line has none (the header alone; a damaged line, which `kl720 journal` names);
// - anything else: renamed aside whole, to asideName(path, now), then elsewhere.
LinePlace placeForLine(int fd, const std::string& path, std::uint64_t size);

// The name an earlier journal at `path` takes beside it, its moment `stamp` before the
// extension: "Journal_KL720-20261216-140307.csv"; the `n`th name tried for that moment (from 1)
// ends in "-n" after the moment, when the ones before it are taken.
std::string asideName(const std::string& path, std::string_view stamp, int n = 1);

}  // namespace kl720
