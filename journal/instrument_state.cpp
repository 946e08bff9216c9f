/*
 * Gathers what an instrument answered during a flash or a restore, and turns it into the French
 * `etat` text and the operator's warning. A command going out sets a pending mark, and its answer
 * clears the mark and records the progress. After a run that failed, a mark still set means the
 * instrument may have changed without confirming it. stateWarning later works from the `etat` text
 * alone, so the prefixes that flashState and dataState write must stay those it strips.
 */
#include "journal/instrument_state.h"

#include <array>
#include <cstdio>

#include "journal/journalled_run.h"

namespace kl720 {

namespace {

constexpr int kSectors = 19;
constexpr unsigned kImageGroups = 512;

// What each kind of `etat` that needs another run starts with.
constexpr std::string_view kIncompleteProgram = "programme incomplet: ";
constexpr std::string_view kMixedData = "données mêlées: ";

// Upper-case digits without padding: 0x1F0 gives "1F0h". Eight digits, the h and the terminator
// fit in the buffer.
std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(address));
    return text;
}

}  // namespace

void InstrumentState::eraseAsked(int sector) {
    eraseUnanswered_ = sector;
}

void InstrumentState::eraseAnswered(int sector, bool erased) {
    // An answer for another sector leaves the pending mark in place.
    if (eraseUnanswered_ == sector) {
        eraseUnanswered_.reset();
    }
    // flashState indexes an array of kSectors with these numbers, so one out of range must not be
    // stored.
    if (erased && sector >= 0 && sector < kSectors) {
        erased_.push_back(sector);
    }
}

void InstrumentState::recordWritten(std::uint32_t lastAddress) {
    writtenUpTo_ = lastAddress;
}

void InstrumentState::groupStarted(unsigned group) {
    groupUnconfirmed_ = group;
}

void InstrumentState::groupConfirmed(unsigned group) {
    if (groupUnconfirmed_ == group) {
        groupUnconfirmed_.reset();
    }
    ++confirmedGroups_;
}

std::string InstrumentState::stateAfter(bool flash, bool endedWell) const {
    if (endedWell) {
        return std::string(kStateUpToDate);
    }
    return flash ? flashState() : dataState();
}

std::string InstrumentState::flashState() const {
    // An erase still unanswered counts as a change, whereas one answered as not done leaves no
    // trace here.
    if (erased_.empty() && !eraseUnanswered_ && !writtenUpTo_) {
        return std::string(kStateUnchanged);
    }
    // The flags merge a sector erased twice into one entry.
    std::array<bool, kSectors> erased{};
    for (const int sector : erased_) {
        erased[static_cast<std::size_t>(sector)] = true;
    }
    std::string state(kIncompleteProgram);
    state +=
        erased_.empty() ? "aucun secteur effacé" : "secteurs effacés " + sectorListText(erased);
    if (eraseUnanswered_) {
        state += ", effacement du secteur " + std::to_string(*eraseUnanswered_) +
                 " sans réponse valable";
    }
    state += writtenUpTo_ ? ", écrit jusqu'à " + hexAddress(*writtenUpTo_) : ", rien écrit";
    return state;
}

std::string InstrumentState::dataState() const {
    if (confirmedGroups_ == 0 && !groupUnconfirmed_) {
        return std::string(kStateUnchanged);
    }
    std::string state(kMixedData);
    state += std::to_string(confirmedGroups_) + " groupes sur " + std::to_string(kImageGroups) +
             " écrits";
    // If groups 0 to 11 were confirmed and group 12 was started, the text counts 12 groups written
    // and names group 12 as perhaps partly written.
    if (groupUnconfirmed_) {
        state += ", le groupe " + std::to_string(*groupUnconfirmed_) + " peut-être en partie";
    }
    return state;
}

bool stateNeedsAnotherRun(std::string_view state) {
    return state != kStateUnchanged && state != kStateUpToDate;
}

std::optional<std::string> stateWarning(bool flash, std::string_view state,
                                        std::string_view instrument) {
    if (!stateNeedsAnotherRun(state)) {
        return std::nullopt;
    }
    const std::string_view kind = flash ? kIncompleteProgram : kMixedData;
    // The warning states the kind in its own words, so only the details go between its
    // parentheses.
    if (state.starts_with(kind)) {
        state.remove_prefix(kind.size());
    }
    std::string named = "KL720";
    if (!instrument.empty()) {
        named.append(" ").append(instrument);
    }
    if (flash) {
        return "le " + named + " n'a plus de programme entier (" + std::string(state) +
               "): refaire la flash jusqu'à sa réussite avant qu'il quitte le banc";
    }
    return "les données du " + named + " sont en partie celles de l'image, en partie les " +
           "anciennes (" + std::string(state) +
           "): refaire la restitution jusqu'à sa réussite avant qu'il quitte le banc";
}

}  // namespace kl720
