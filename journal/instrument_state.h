#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl720 {

// The journal's `etat` when the run wrote and erased nothing.
inline constexpr std::string_view kStateUnchanged = "inchangé";
// The journal's `etat` after a flash or a restore that ended well.
inline constexpr std::string_view kStateUpToDate = "à jour";

// What a flash or a restore run saw the instrument do, from the instrument's own answers: the
// sectors it answered erased, the records and groups it confirmed. The run tells it as the answers
// come, on the run's thread; the journal's `etat` is made from it once the run has ended.
class InstrumentState {
  public:
    // Flash: sector n's command goes out flagged: from now on the monitor may be erasing it.
    void eraseAsked(int sector);
    // Flash: sector n's command was answered, n + 80h (`erased`) or n.
    void eraseAnswered(int sector, bool erased);
    // Flash: the monitor confirmed a data frame whose last byte lies at `lastAddress`.
    void recordWritten(std::uint32_t lastAddress);
    // Restore: the 16 data bytes of group k start going out.
    void groupStarted(unsigned group);
    // Restore: the instrument's checksum of group k matched the image's.
    void groupConfirmed(unsigned group);

    // The journal's `etat` after a flash (`flash`) or a restore that ended as `endedWell` says:
    // kStateUpToDate when it ended well; kStateUnchanged when the instrument was told to erase
    // and write nothing; otherwise what the answers say it now holds. Never call it for a backup
    // or a verify, which change nothing.
    std::string stateAfter(bool flash, bool endedWell) const;

  private:
    // What a flash, or a restore, that did not end well left in the instrument.
    std::string flashState() const;
    std::string dataState() const;

    std::vector<int> erased_;
    std::optional<int> eraseUnanswered_;
    std::optional<std::uint32_t> writtenUpTo_;
    unsigned confirmedGroups_ = 0;
    std::optional<unsigned> groupUnconfirmed_;
};

// Whether an `etat` leaves the instrument unfit to leave the bench: neither kStateUnchanged nor
// kStateUpToDate.
bool stateNeedsAnotherRun(std::string_view state);

// For a run whose `etat` is `state` and needs another run: what the instrument holds now and what
// to do before it leaves the bench, in one line; `instrument` is its identity, or empty. None for
// any other `etat`.
std::optional<std::string> stateWarning(bool flash, std::string_view state,
                                        std::string_view instrument);

}  // namespace kl720
