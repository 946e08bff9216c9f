/*
 * Replays the events of a flash or a restore into an InstrumentState and compares the French
 * sentence it makes of them. Each case starts from a fresh state, feeds it erase, record or group
 * events through a lambda or a loop, then asks stateAfter for the text, whose first argument picks
 * the flash or the restore wording. The last test hands such texts to stateWarning and
 * stateNeedsAnotherRun, which tell from the text alone whether the instrument must be done again.
 * The expected strings are therefore a contract between the two halves.
 */
#include "journal/instrument_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The journal's `etat`: what the instrument answered it erased, wrote and confirmed, and so what
// it holds once the run has ended.

namespace kl720::test {
namespace {

TEST(InstrumentState, AFlashSaysWhatTheInstrumentAnsweredItErasedAndWrote) {
    const struct {
        const char* name;
        std::function<void(InstrumentState&)> answers;
        bool endedWell;
        const char* state;
    } cases[] = {
        {"failed before the erase", [](InstrumentState&) {}, false, "inchangé"},
        {"every sector answered but none erased",
         [](InstrumentState& s) {
             // All 19 sectors, 0 to 18, answer without an erase, and no erase was asked for, so
             // the flash still counts as unchanged.
             for (int n = 0; n < 19; ++n) {
                 s.eraseAnswered(n, false);
             }
         },
         false, "inchangé"},
        {"silent at sector 11's erase",
         [](InstrumentState& s) {
             // Sectors 0 to 10 are asked and answered, then 11 is asked and left open. An open
             // request has to show in the state, since the sector may or may not have been erased.
             for (int n = 0; n < 11; ++n) {
                 s.eraseAsked(n);
                 s.eraseAnswered(n, true);
             }
             s.eraseAsked(11);
         },
         false,
         "programme incomplet: secteurs effacés 0-10, effacement du secteur 11 sans réponse "
         "valable, rien écrit"},
        {"silent at sector 0's erase", [](InstrumentState& s) { s.eraseAsked(0); }, false,
         "programme incomplet: aucun secteur effacé, effacement du secteur 0 sans réponse "
         "valable, rien écrit"},
        {"a wrong answer at an unselected sector",
         [](InstrumentState& s) {
             // Sector 1's false answer follows no eraseAsked, so it leaves neither an erased
             // sector nor an unanswered erase in the text: sector 0 alone is listed.
             s.eraseAsked(0);
             s.eraseAnswered(0, true);
             s.eraseAnswered(1, false);
         },
         false, "programme incomplet: secteurs effacés 0, rien écrit"},
        {"failed in the write",
         [](InstrumentState& s) {
             // The gap after 0 checks how runs of sectors are joined: 0, 3, 4, 5, 6, 7, 8 reads "0
             // 3-8".
             for (const int n : {0, 3, 4, 5, 6, 7, 8}) {
                 s.eraseAsked(n);
                 s.eraseAnswered(n, true);
             }
             // Two records, the second at a higher address: the text gives 1A2BFh and no longer
             // mentions 001Fh.
             s.recordWritten(0x001F);
             s.recordWritten(0x1A2BF);
         },
         false, "programme incomplet: secteurs effacés 0 3-8, écrit jusqu'à 1A2BFh"},
        {"ended well",
         [](InstrumentState& s) {
             s.eraseAsked(0);
             s.eraseAnswered(0, true);
             s.recordWritten(0x1F);
         },
         true, "à jour"},
        {"ended well with nothing selected", [](InstrumentState&) {}, true, "à jour"},
    };
    for (const auto& c : cases) {
        InstrumentState state;
        c.answers(state);
        // With endedWell true the sectors and addresses recorded before it drop out and the text
        // is "à jour", even when no event came at all.
        EXPECT_EQ(state.stateAfter(true, c.endedWell), c.state) << c.name;
    }
}

TEST(InstrumentState, ARestoreSaysHowManyGroupsTheInstrumentConfirmed) {
    const struct {
        const char* name;
        unsigned confirmed;
        bool nextStarted;
        bool endedWell;
        const char* state;
    } cases[] = {
        {"failed before the first group", 0, false, false, "inchangé"},
        {"silent at group 0", 0, true, false,
         "données mêlées: 0 groupes sur 512 écrits, le groupe 0 peut-être en partie"},
        {"silent at group 40", 40, true, false,
         "données mêlées: 40 groupes sur 512 écrits, le groupe 40 peut-être en partie"},
        {"every group", 512, false, true, "à jour"},
    };
    for (const auto& c : cases) {
        InstrumentState state;
        // Groups count from 0, so 40 confirmed groups are 0 to 39 and the next one started is
        // group 40.
        for (unsigned group = 0; group < c.confirmed; ++group) {
            state.groupStarted(group);
            state.groupConfirmed(group);
        }
        // A group started but not confirmed may be partly written. That is why 0 confirmed groups
        // gives "inchangé" without this call and "données mêlées" with it.
        if (c.nextStarted) {
            state.groupStarted(c.confirmed);
        }
        EXPECT_EQ(state.stateAfter(false, c.endedWell), c.state) << c.name;
    }
}

TEST(StateWarning, SaysWhatTheInstrumentHoldsAndWhatToDoOnlyWhenItNeedsAnotherRun) {
    EXPECT_EQ(
        stateWarning(true,
                     "programme incomplet: secteurs effacés 0-10, effacement du secteur 11 "
                     "sans réponse valable, rien écrit",
                     "KL-2293"),
        "le KL720 KL-2293 n'a plus de programme entier (secteurs effacés 0-10, effacement "
        "du secteur 11 sans réponse valable, rien écrit): refaire la flash jusqu'à sa réussite "
        "avant qu'il quitte le banc");
    // An empty identity leaves just "KL720" in the sentence, with no stray space. As above, the
    // detail after the state's colon moves into the parentheses.
    EXPECT_EQ(stateWarning(false, "données mêlées: 40 groupes sur 512 écrits", ""),
              "les données du KL720 sont en partie celles de l'image, en partie les anciennes (40 "
              "groupes sur 512 écrits): refaire la restitution jusqu'à sa réussite avant qu'il "
              "quitte le banc");
    for (const char* fine : {"inchangé", "à jour"}) {
        EXPECT_EQ(stateWarning(true, fine, "KL-1"), std::nullopt) << fine;
        EXPECT_EQ(stateWarning(false, fine, "KL-1"), std::nullopt) << fine;
        EXPECT_FALSE(stateNeedsAnotherRun(fine));
    }
}

}  // namespace
}  // namespace kl720::test
