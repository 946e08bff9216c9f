#include "journal/journal_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_check.h"

// The journal gathered instrument by instrument: the last flash, the last run's `etat`, and what
// its program and its data hold, which a backup or a verify after a failed run does not change.

namespace kl720::test {
namespace {

std::vector<std::string> line(const std::string& start, const std::string& operation,
                              const std::string& instrument, const std::string& result,
                              const std::string& state) {
    std::vector<std::string> fields(kJournalColumns);
    fields[kColumnStart] = start;
    fields[kColumnOperation] = operation;
    fields[kColumnSha256] = operation == "flash" ? "3f0c-" + start : "";
    fields[kColumnResult] = result;
    fields[kColumnInstrument] = instrument;
    fields[kColumnState] = state;
    return fields;
}

TEST(JournalSummary, KeepsEachInstrumentsLastFlashLastStateAndWhatItHolds) {
    const std::string incomplete = "programme incomplet: secteurs effacés 0-10, rien écrit";
    const std::string mixed = "données mêlées: 40 groupes sur 512 écrits";
    JournalSummary summary;
    for (const auto& fields : {
             line("t1", "flash", "KL-1", "ok", "à jour"),
             line("t2", "flash", "KL-2", "Fin d\"effacement bloc 11", incomplete),
             line("t3", "backup", "KL-2", "ok", "inchangé"),  // still without its program
             line("t4", "restore", "KL-3", "Checksum incorrecte", mixed),
             line("t5", "restore", "KL-1", "Checksum incorrecte", mixed),
             line("t6", "restore", "KL-1", "ok", "à jour"),              // its data whole again
             line("t7", "flash", "KL-3", "ok", "à jour"),                // its data still mixed
             line("t8", "flash", "KL-1", "Fichier absent", "inchangé"),  // its program as before
             line("t9", "backup", "", "ok", "inchangé"),
             std::vector<std::string>(3),  // not a line of the header's columns
         }) {
        summary.take(fields);
    }
    const std::vector<InstrumentHistory> all = summary.instruments();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].identity, "KL-1");
    EXPECT_EQ(all[0].flashStart, "t8");
    EXPECT_EQ(all[0].flashDigest, "3f0c-t8");
    EXPECT_EQ(all[0].flashResult, "Fichier absent");
    EXPECT_EQ(all[0].lastState, "inchangé");
    EXPECT_EQ(all[0].programState, "à jour");
    EXPECT_EQ(all[0].programSince, "t1");
    EXPECT_EQ(all[0].dataState, "à jour");
    EXPECT_EQ(all[1].lastState, "inchangé");
    EXPECT_EQ(all[1].programState, incomplete);
    EXPECT_EQ(all[1].programSince, "t2");
    EXPECT_EQ(all[2].programState, "à jour");
    EXPECT_EQ(all[2].dataState, mixed);
    EXPECT_EQ(summary.unnamedRuns(), 1u);

    const std::vector<InstrumentHistory> needing = summary.needingAnotherRun();
    ASSERT_EQ(needing.size(), 2u);
    EXPECT_EQ(needing[0].identity, "KL-2");
    EXPECT_EQ(needing[1].identity, "KL-3");
}

TEST(JournalSummary, AnInstrumentThatNeverFlashedHasNoLastFlash) {
    JournalSummary summary;
    summary.take(line("t1", "backup", "KL-9", "ok", "inchangé"));
    ASSERT_EQ(summary.instruments().size(), 1u);
    EXPECT_FALSE(summary.instruments()[0].flashed);
    EXPECT_TRUE(summary.needingAnotherRun().empty());
}

}  // namespace
}  // namespace kl720::test
