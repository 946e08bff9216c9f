#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kl720 {

// The first line of the journal, naming its columns. The first ten are those of the journals of
// earlier versions, in their places.
inline constexpr std::string_view kJournalHeader =
    "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat;poste;"
    "utilisateur;instrument;etat;chaine";

// What a new journal starts with, before its header: the UTF-8 byte-order mark, by which a
// spreadsheet on Windows reads the accents right.
inline constexpr std::string_view kJournalByteOrderMark = "\xEF\xBB\xBF";

// The cause given for a journal that opens but is no ordinary file: a FIFO, a device. A folder
// does not open for writing; its cause is the system's.
inline constexpr std::string_view kNotAnOrdinaryFile = "n'est pas un fichier ordinaire";

// One run as the journal keeps it; every field is text as it goes into the file.
struct JournalEntry {
    std::string start;  // local time with its UTC offset, ISO 8601
    std::uint64_t durationMs = 0;
    std::string program;     // flashloader, backuptool or kl720
    std::string operation;   // flash, backup, restore or verify
    std::string port;        // COMn or the device's path
    std::string speed;       // bit/s
    std::string file;        // the application or the image, full path
    std::string sha256;      // of that file, or empty
    std::string sectors;     // the selected sectors of a flash: "0 3-8"
    std::string result;      // ok, the failure text the operator saw, non or interrompu
    std::string station;     // the computer's name, or empty
    std::string account;     // the account that ran the program, or empty
    std::string instrument;  // the identity the operator gave, or empty
    std::string state;       // what the instrument holds after the run (instrument_state.h)
};

// A field as CSV writes it, as a spreadsheet shows it: every byte sequence that is not UTF-8 as
// U+FFFD; an apostrophe first when it starts as a formula does ('=', '+', '-', '@', a tab or a
// carriage return), which the spreadsheet shows as text; quoted, its quotes doubled, when it holds
// ';', '"' or a line end.
std::string csvField(std::string_view text);

// `text` with every byte sequence that is not UTF-8 as U+FFFD.
std::string validUtf8(std::string_view text);

// The entry's fields before `chaine`, as the line holds them: each as csvField writes it, one
// semicolon between two, no line end.
std::string journalFields(const JournalEntry& entry);

// The entry as one line of the journal, with its line end: its fields, then its `chaine` after
// `previousChain` (journal_chain.h).
std::string journalLine(const JournalEntry& entry, std::string_view previousChain);

// How long a writer waits for another's lock on the journal, and what ends the wait sooner. A
// spreadsheet, a backup program or a hung network share may hold the lock for ever; the run's
// outcome must not wait for it.
struct JournalWait {
    std::chrono::milliseconds most{2000};
    // What ends the wait sooner, but never before `leastAfterStop`: another writer's one line (a
    // bench's other instruments, all writing theirs at the same Ctrl-C) takes far less, and must
    // not cost this run its line.
    std::function<bool()> stop;  // none: only the bound ends the wait
    std::chrono::milliseconds leastAfterStop{250};
};

// The causes given for a journal whose lock another holds past the wait.
inline constexpr std::string_view kJournalLockedTooLong = "verrouillé par un autre programme";
inline constexpr std::string_view kJournalWaitStopped =
    "verrouillé par un autre programme, attente interrompue";

// Appends the entry's line to the journal at `path` in one write, under a lock on the whole file,
// so that the lines of two programs sharing the folder never mix and each line chains from the
// one before it. A journal that is not there yet, or empty, gets the byte-order mark and the
// header line first; one whose last line has no line end gets one before. A journal whose first
// line is not this header (one of an earlier version) is renamed aside whole, under the same
// lock, and the line starts a new journal (journal_renewal.h). A write that fails leaves the
// journal as it was. Waits for nothing but another writer's lock, and for that no longer than
// `wait` allows; writes only to an ordinary file. Returns the cause, in the system's words,
// kNotAnOrdinaryFile or one of the lock's causes, when the journal cannot be written.
std::optional<std::string> appendToJournal(const std::string& path, const JournalEntry& entry,
                                           const JournalWait& wait = {});

}  // namespace kl720
