/*
 * Checks which port names are read as COM numbers, whatever their case, and which give no number.
 */
#include "console/request/port_choice.h"

#include <gtest/gtest.h>

// The port named on the command line.

namespace kl720 {
namespace {

TEST(PortChoice, ComNamesAreWindowsNumbersAndEverythingElseIsADevicePath) {
    // COM0 still yields its number, while missing digits, trailing text or a value too large for
    // an int yield none.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"COM1", 1},
        {"com3", 3},
        {"Com12", 12},
        {"COM0", 0},
        {"COM", std::nullopt},
        {"COM1a", std::nullopt},
        {"/dev/ttyUSB0", std::nullopt},
        {"COM99999999999", std::nullopt},
    };
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(comPortNumber(name), number) << name;
    }
}

}  // namespace
}  // namespace kl720
