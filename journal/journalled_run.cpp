/*
 * Carries one run from its start to its line in the journal. The constructor fills in what is
 * known beforehand, the run then reports through boxes(), instrumentState() and the note methods,
 * and finish() turns what they gathered into the duration, result, digest and state before it
 * appends the line. warning() reads the state that finish() sets, so it must be called after it.
 * runJournalled() wraps this sequence around a run given as a function and turns its standard
 * exceptions into a result.
 */
#include "journal/journalled_run.h"

#include "journal/journal_name.h"
#include "system/file_places.h"
#include "system/local_time.h"
#include "system/sha256.h"
#include "system/standard_error.h"
#include "system/station_names.h"

namespace kl720 {

namespace {

// JournalSummary::take() compares the operation with "flash" and "restore", so these words must
// stay the same in both places.
std::string operationName(JournalledOperation operation) {
    switch (operation) {
        case JournalledOperation::Flash:
            return "flash";
        case JournalledOperation::Backup:
            return "backup";
        case JournalledOperation::Restore:
            return "restore";
        default:
            return "verify";
    }
}

}  // namespace

JournalledRun::JournalledRun(std::string journalPath, RunIdentity identity, MessageBoxes& shown,
                             bool digestFile)
    : journalPath_(std::move(journalPath)),
      monitor_(std::move(identity.monitor)),
      files_(identity.files),
      operation_(identity.operation),
      recorder_(shown),
      started_(std::chrono::steady_clock::now()) {
    entry_.start = localTimeWithOffset(std::chrono::system_clock::now());
    entry_.program = std::move(identity.program);
    entry_.operation = operationName(identity.operation);
    entry_.port = std::move(identity.port);
    entry_.speed = std::move(identity.speed);
    entry_.file = std::move(identity.file);
    entry_.station = journalNameOrEmpty(platform::stationName());
    entry_.account = journalNameOrEmpty(platform::accountName());
    entry_.instrument = std::move(identity.instrument);
    // A backup's file is left out because the run has yet to write its image. The path is read
    // from entry_, since identity.file was moved from above. When no digest comes back, the field
    // stays empty and the run goes on.
    if (digestFile && operation_ != JournalledOperation::Backup) {
        const std::optional<std::string> digest =
            files_ != nullptr ? files_->snapshot(entry_.file, identity.fileExtent).sha256()
                              : fileSha256(entry_.file, identity.fileExtent.mostBytes);
        entry_.sha256 = digest.value_or(std::string());
    }
}

std::optional<std::string> JournalledRun::finish(std::optional<std::string> result) {
    // Both ends are read from the steady clock, so setting the computer's time during a run does
    // not alter the duration. The time spent on the digest in the constructor is included.
    entry_.durationMs =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started_)
                                       .count());
    entry_.result = result ? *result : recorder_.result();
    // Only a backup that ended well has made its new image; otherwise the file holds the earlier
    // image, which this run did not write.
    if (operation_ == JournalledOperation::Backup && entry_.result == "ok") {
        entry_.sha256 = writtenImage_.value_or(std::string());
    }
    // Set ahead of the returns below, so that warning() has the state even when no line could be
    // written.
    entry_.state = writesInstrument()
                       ? instrumentState_.stateAfter(operation_ == JournalledOperation::Flash,
                                                     entry_.result == "ok")
                       : std::string(kStateUnchanged);
    for (const std::string* own : {&entry_.file, &monitor_}) {
        if (!own->empty() && sameFile(journalPath_, *own)) {
            return "journal " + journalPath_ + " non écrit : c'est aussi " + *own;
        }
    }
    if (const auto problem = appendToJournal(journalPath_, entry_, wait_)) {
        return "journal " + journalPath_ + " non écrit : " + *problem;
    }
    return std::nullopt;
}

std::optional<std::string> JournalledRun::warning() const {
    return stateWarning(operation_ == JournalledOperation::Flash, entry_.state, entry_.instrument);
}

bool JournalledRun::writesInstrument() const {
    return operation_ == JournalledOperation::Flash || operation_ == JournalledOperation::Restore;
}

std::optional<std::string> runJournalled(std::string journalPath, RunIdentity identity,
                                         MessageBoxes& shown,
                                         const std::function<void(JournalledRun&)>& run) {
    JournalledRun journal(std::move(journalPath), std::move(identity), shown);
    try {
        run(journal);
    } catch (const StandardError& error) {
        // Shown through boxes() so that the recorder keeps it and finish() finds it as the result;
        // a failure the run had already shown stays the result, being the first.
        journal.boxes().standardError(error.text());
    } catch (const std::exception& error) {
        journal.boxes().standardError(std::string(error.what()) + ".");
    }
    return journal.finish();
}

std::string sectorListText(std::span<const bool> selected) {
    const std::size_t count = selected.size();
    std::string text;
    std::size_t n = 0;
    while (n < count) {
        if (!selected[n]) {
            ++n;
            continue;
        }
        std::size_t last = n;
        while (last + 1 < count && selected[last + 1]) {
            ++last;
        }
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.append(std::to_string(n));
        // Sectors 1, 2, 5, 6 and 7 give "1 2 5-7": from n = 5 to last = 7 the difference is 2, so
        // the ends are joined, while for n = 1 and last = 2 both numbers are written out.
        if (last - n >= 2) {
            text.append("-").append(std::to_string(last));
        } else if (last == n + 1) {
            text.append(" ").append(std::to_string(last));
        }
        n = last + 1;
    }
    return text;
}

}  // namespace kl720
