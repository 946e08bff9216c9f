/*
 * Runs one flash check per FlashTypeCase: the fixture is also the console bench handed to
 * expectFlashOfType, and each case's own name becomes the last part of its test's name.
 */
#include <gtest/gtest.h>

#include "tests/console/console_flash_table.h"

namespace kl720::test {
namespace {

class ConsoleFlash : public ConsoleBench, public testing::WithParamInterface<FlashTypeCase> {};

TEST_P(ConsoleFlash, ProgramsExactlyTheSectorsOfTheDownloadType) {
    expectFlashOfType(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Types, ConsoleFlash, testing::ValuesIn(consoleFlashCases()),
                         [](const testing::TestParamInfo<FlashTypeCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace kl720::test
