#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "journal/instrument_state.h"
#include "journal/outcome_recorder.h"
#include "journal/run_journal.h"
#include "system/file_snapshot.h"

namespace kl720 {

enum class JournalledOperation { Flash, Backup, Restore, Verify };

// What the journal says of a run before it starts.
struct RunIdentity {
    std::string program;  // flashloader, backuptool or kl720
    JournalledOperation operation = JournalledOperation::Flash;
    std::string port;          // COMn or the device's path
    std::string speed;         // bit/s
    std::string file;          // the application or the image, full path
    std::string instrument{};  // the identity the operator gave (journal_name.h), or empty
    // How much of the file the run uses, and the journal digests: an image's first 8704 bytes,
    // all of an application.
    FileExtent fileExtent{UINT64_MAX, false};
    std::string monitor = {};  // the monitor the run sends, full path
    // Where the run reads its files once: the journal digests the bytes the run checks and uses.
    // None: the journal reads the file for its digest alone.
    RunFiles* files = nullptr;
};

// One run's line of the journal in the making, from the run's start to its end. The run shows its
// boxes through `boxes()`, which keeps how it ended, and tells `instrumentState()` what the
// instrument answered it erased and wrote. The line names the computer and the account the
// program runs on.
class JournalledRun {
  public:
    // At the run's start: its time and, for a flash, a restore or a verify, the digest of the file
    // it is about to send or compare with (of the bytes the run reads, when it shares its files),
    // unless `digestFile` is false (a file refused before the run, which may be endless).
    JournalledRun(std::string journalPath, RunIdentity identity, MessageBoxes& shown,
                  bool digestFile = true);

    MessageBoxes& boxes() { return recorder_; }
    InstrumentState& instrumentState() { return instrumentState_; }
    // The run's files as its identity shared them, for the run to read them from; none when it
    // shared none.
    RunFiles* files() const { return files_; }
    // The selected sectors of a flash, as the run is about to take them.
    void noteSectors(std::string sectors) { entry_.sectors = std::move(sectors); }
    // The digest of the image a backup put in place, as the run wrote it: the file itself may
    // already hold another program's image by the time the run ends.
    void noteWrittenImage(std::optional<std::string> sha256) { writtenImage_ = std::move(sha256); }
    // What ends the wait for the journal's lock before its bound (the operator's Ctrl-C).
    void stopWaitingWhen(std::function<bool()> stop) { wait_.stop = std::move(stop); }

    // At the run's end, whatever it was: the line appended to the journal, its result the one the
    // boxes kept unless `result` says otherwise (an interruption). A backup's digest is that of
    // the new image it noted, once the run has made it whole. Returns the line to write on standard
    // error when the journal cannot be written; the run's own outcome stays as it is. A journal
    // that leads to the run's own file or monitor is never written: its line would go into that
    // file.
    std::optional<std::string> finish(std::optional<std::string> result = std::nullopt);

    // Once finished: what the instrument holds and what to do before it leaves the bench, when
    // the run left it needing another (stateWarning); none otherwise.
    std::optional<std::string> warning() const;

  private:
    // A flash or a restore; a backup and a verify only read the instrument.
    bool writesInstrument() const;

    std::string journalPath_;
    std::string monitor_;
    RunFiles* files_;
    JournalledOperation operation_;
    OutcomeRecorder recorder_;
    InstrumentState instrumentState_;
    JournalEntry entry_;
    std::optional<std::string> writtenImage_;
    JournalWait wait_;
    std::chrono::steady_clock::time_point started_;
};

// Runs `run` as one line of the journal at `journalPath`, `run` showing its boxes through the
// journalled run's. A file or number failure that ends the run is shown in the standard error
// report, as a window shows it, and is the line's result. Returns the line to write on standard
// error when the journal cannot be written.
std::optional<std::string> runJournalled(std::string journalPath, RunIdentity identity,
                                         MessageBoxes& shown,
                                         const std::function<void(JournalledRun&)>& run);

// The selected sectors as the journal writes them: in order, a run of three or more as its ends,
// "0 3-8 11".
std::string sectorListText(std::span<const bool> selected);

}  // namespace kl720
