#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kl720 {

// The journal gathered instrument by instrument, from the lines that name one: what its keepers
// ask of it.
struct InstrumentHistory {
    std::string identity;
    // Its last flash, whatever its end: when it started, the application's digest, its result.
    bool flashed = false;
    std::string flashStart;
    std::string flashDigest;
    std::string flashResult;
    // Its last run, whatever it was: when it started and its `etat`.
    std::string lastStart;
    std::string lastState;
    // What its program flash and its data hold: the `etat` of the last flash, and of the last
    // restore, that changed something (not kStateUnchanged), and when that run started. A backup,
    // a verify, or a run that failed before changing anything leaves them as they were.
    std::string programState;
    std::string programSince;
    std::string dataState;
    std::string dataSince;
};

// Takes a journal's lines of runs one by one and keeps each instrument's history.
class JournalSummary {
  public:
    // So many instruments are kept at the most; the lines of any more are counted apart.
    static constexpr std::size_t kMostInstruments = 100000;

    // One line of a run, its fields in the header's order (journal_check.h).
    void take(const std::vector<std::string>& fields);

    // The instruments in the order of their identities.
    std::vector<InstrumentHistory> instruments() const;
    // Those whose program or data the journal shows needing another run: kept by the last flash
    // or restore that changed them in a state neither kStateUnchanged nor kStateUpToDate.
    std::vector<InstrumentHistory> needingAnotherRun() const;
    // The lines that name no instrument (the windows', kl720's without --instrument).
    std::size_t unnamedRuns() const { return unnamed_; }
    // The lines of instruments past kMostInstruments.
    std::size_t uncountedRuns() const { return uncounted_; }

  private:
    std::map<std::string, InstrumentHistory> instruments_;
    std::size_t unnamed_ = 0;
    std::size_t uncounted_ = 0;
};

}  // namespace kl720
