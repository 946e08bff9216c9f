/*
 * Checks which changes latestChanges keeps from a batch, and in what order. Each case writes its
 * batch as short strings; changeOf turns them into queued changes, latestChanges thins them out,
 * and the test turns each survivor back into the string it came from. The comparison is then
 * between two lists of strings, so a failure prints changes a reader can recognise.
 */
#include "form/change_coalescing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl720::form {
namespace {

// A change written short: "Lb:text:A", "Lb:status:A", "Lb:colour", "G:percent:40", "P:enabled:0";
// a leading '!' marks a change whose every state is painted.
QueuedChange changeOf(const std::string& written) {
    QueuedChange queued;
    std::string rest = written;
    // front() needs at least one character, so a written change is never empty. The mark goes
    // before the colons are looked for: "!S:status:b" becomes "S:status:b", with colons at 1 and
    // 8, giving control "S", kind "status" and value "b".
    if (rest.front() == '!') {
        queued.painting = Painting::EveryState;
        rest.erase(0, 1);
    }
    const std::size_t first = rest.find(':');
    const std::size_t second = rest.find(':', first + 1);
    queued.control = rest.substr(0, first);
    // Without a second colon, second is npos and the count becomes huge; substr cuts it at the end
    // of the string, so "Lb:colour" still gives "colour".
    const std::string kind = rest.substr(first + 1, second - first - 1);
    const std::string value = second == std::string::npos ? "" : rest.substr(second + 1);
    if (kind == "text") {
        queued.change = ControlChange::textOf(value);
    } else if (kind == "status") {
        queued.change = ControlChange::statusOf(value, kLightGreen);
    } else if (kind == "colour") {
        queued.change = ControlChange::backgroundOf(kLightRed);
    } else if (kind == "percent") {
        queued.change = ControlChange::percentOf(std::stoi(value));
    } else {
        // Takes whatever kind is not named above, so a new kind needs its own branch before this
        // one.
        queued.change = ControlChange::enabledOf(value == "1");
    }
    return queued;
}

struct Case {
    // Becomes part of the test's name through the lambda at the end, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<std::string> batch;
    std::vector<std::string> applied;  // the changes applied, as the batch writes them
};

class LatestChanges : public testing::TestWithParam<Case> {};

TEST_P(LatestChanges, KeepsWhatTheScreenMustShow) {
    std::vector<QueuedChange> batch;
    for (const std::string& written : GetParam().batch) {
        batch.push_back(changeOf(written));
    }
    std::vector<std::string> applied;
    for (const QueuedChange& queued : latestChanges(batch)) {
        for (const std::string& written : GetParam().batch) {
            const QueuedChange candidate = changeOf(written);
            // Painting is part of the match because the same control and text may be queued both
            // ways. The first equal string wins, so the strings of one batch have to differ for a
            // case to tell which of them was kept.
            if (candidate.control == queued.control && candidate.painting == queued.painting &&
                candidate.change.what == queued.change.what &&
                candidate.change.text == queued.change.text &&
                candidate.change.value == queued.change.value) {
                applied.push_back(written);
                break;
            }
        }
    }
    EXPECT_EQ(applied, GetParam().applied);
}

// In the status case, "y" drops the text and the colour before it, since a status carries both;
// "z" then replaces the text, yet "y" stays because its colour must still be shown. In the painted
// case, "a" stays because the painted "b" follows it on the same control, while "d" gives way to
// "e" with nothing painted between them.
INSTANTIATE_TEST_SUITE_P(
    Batches, LatestChanges,
    testing::Values(Case{"ALabelSetOverAndOverShowsItsLastText",
                         {"Lb:text:1000", "Lb:text:1010", "Lb:text:1020"},
                         {"Lb:text:1020"}},
                    Case{"EachControlKeepsItsLatestInTheBatchOrder",
                         {"A:text:1", "G:percent:10", "A:text:2", "G:percent:20", "P:enabled:0"},
                         {"A:text:2", "G:percent:20", "P:enabled:0"}},
                    Case{"AStatusReplacesTextAndColourButATextLeavesTheColour",
                         {"Lb:text:x", "Lb:colour", "Lb:status:y", "Lb:text:z"},
                         {"Lb:status:y", "Lb:text:z"}},
                    Case{"AColourAloneKeepsTheTextBeforeIt",
                         {"Lb:text:x", "Lb:colour"},
                         {"Lb:text:x", "Lb:colour"}},
                    Case{"EveryPaintedStateStaysAndSoDoesTheStateItPaintsOver",
                         {"S:text:a", "!S:status:b", "!S:status:c", "S:text:d", "S:text:e"},
                         {"S:text:a", "!S:status:b", "!S:status:c", "S:text:e"}},
                    Case{"APaintedStateOfAnotherControlChangesNothingHere",
                         {"A:text:1", "!S:status:b", "A:text:2"},
                         {"!S:status:b", "A:text:2"}},
                    Case{"AnEnabledSelectorThatWasDisabledInTheSameFrame",
                         {"P:enabled:0", "P:enabled:1"},
                         {"P:enabled:1"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720::form
