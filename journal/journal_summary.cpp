/*
 * Folds the journal's lines, one at a time, into one history per instrument, kept in a map by
 * identity, from which both lists are drawn. Start times are never compared: a later line
 * overwrites an earlier one, so lines must be taken in the journal's order.
 */
#include "journal/journal_summary.h"

#include "journal/instrument_state.h"
#include "journal/journal_check.h"

namespace kl720 {

void JournalSummary::take(const std::vector<std::string>& fields) {
    // A line with another number of fields is dropped without being counted, as the column indexes
    // below rely on that number.
    if (fields.size() != kJournalColumns) {
        return;
    }
    const std::string& identity = fields[kColumnInstrument];
    if (identity.empty()) {
        ++unnamed_;
        return;
    }
    auto found = instruments_.find(identity);
    if (found == instruments_.end()) {
        // Only a new identity meets the limit; an instrument already in the map goes on being
        // updated.
        if (instruments_.size() >= kMostInstruments) {
            ++uncounted_;
            return;
        }
        found = instruments_.emplace(identity, InstrumentHistory{}).first;
        found->second.identity = identity;
    }
    InstrumentHistory& history = found->second;
    const std::string& operation = fields[kColumnOperation];
    const std::string& start = fields[kColumnStart];
    const std::string& state = fields[kColumnState];
    history.lastStart = start;
    history.lastState = state;
    if (operation == "flash") {
        history.flashed = true;
        history.flashStart = start;
        history.flashDigest = fields[kColumnSha256];
        history.flashResult = fields[kColumnResult];
    }
    // Comes after the last run and last flash are kept: a flash that changed nothing shows in
    // flashResult, while programState stays that of an earlier flash.
    if (state == kStateUnchanged) {
        return;
    }
    if (operation == "flash") {
        history.programState = state;
        history.programSince = start;
    } else if (operation == "restore") {
        history.dataState = state;
        history.dataSince = start;
    }
}

std::vector<InstrumentHistory> JournalSummary::instruments() const {
    std::vector<InstrumentHistory> all;
    for (const auto& [identity, history] : instruments_) {
        all.push_back(history);
    }
    return all;
}

std::vector<InstrumentHistory> JournalSummary::needingAnotherRun() const {
    std::vector<InstrumentHistory> needing;
    for (const auto& [identity, history] : instruments_) {
        // An empty state means no flash changed the program, so it is ruled out before the state
        // is tested.
        const bool program =
            !history.programState.empty() && stateNeedsAnotherRun(history.programState);
        const bool data = !history.dataState.empty() && stateNeedsAnotherRun(history.dataState);
        if (program || data) {
            needing.push_back(history);
        }
    }
    return needing;
}

}  // namespace kl720
