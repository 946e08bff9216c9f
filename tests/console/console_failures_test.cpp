/*
 * Runs the Linux rows of the failure table as separate tests, each on its own bench, with the
 * expected text completed by that bench's folder.
 */
#include <gtest/gtest.h>

#include "tests/console/console_failure_table.h"

namespace kl720::test {
namespace {

std::string withFolder(std::string text, const std::string& folder) {
    const std::string mark = "{folder}";
    // Each search starts again at the beginning, so the loop ends only if the folder's path does
    // not itself contain the mark.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), folder);
    }
    return text;
}

class ConsoleFailure : public ConsoleBench, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConsoleFailure, EndsWithItsStatusAndOneClearLine) {
    expectFailure(*this, GetParam(),
                  [this](const std::string& text) { return withFolder(text, folder.path()); });
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleFailure,
                         testing::ValuesIn(consoleFailureCases(ConsoleHost::Linux)),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace kl720::test
