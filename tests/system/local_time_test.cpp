/*
 * Checks the two texts made from a moment in local time, the long one with its offset and the
 * compact one for file names. The first test runs in whatever zone the machine has. The others set
 * TZ through a fixture, which allows exact expected texts, and put it back afterwards.
 */
#include "system/local_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

namespace kl720::test {
namespace {

using std::chrono::system_clock;

// 2026-12-16 13:03:07 UTC, and 2026-07-01 12:00:00 UTC.
const system_clock::time_point kWinter = system_clock::from_time_t(1797426187);
// The two moments lie on either side of the clock change, so a northern zone with summer time must
// show two different offsets.
const system_clock::time_point kSummer = system_clock::from_time_t(1782907200);

TEST(LocalTimeWithOffset, IsIso8601ToTheSecondWithANumericOffset) {
    // The machine's zone is unknown here, so the shape of the text is checked and not its digits.
    const std::string text = localTimeWithOffset(kWinter);
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << text;
}

#ifndef _WIN32
// The zone is the C library's, from TZ: winter and summer time, west of Greenwich, half hours.
class LocalTimeInZone : public testing::Test {
  protected:
    // Runs even after a failed check. A TZ that was not set is removed again rather than left
    // empty, and tzset makes the C library take the restored zone.
    ~LocalTimeInZone() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // The C library may keep the zone it read earlier; tzset makes the new rule count for the next
    // conversion.
    static void zone(const char* rule) {
        ::setenv("TZ", rule, 1);
        ::tzset();
    }

  private:
    // The text is copied before a test changes TZ, since the pointer from getenv may not survive
    // setenv.
    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(LocalTimeInZone, ShowsTheLocalReadingAndItsOffset) {
    // The sign in a TZ rule is the reverse of the one in the text: "CET-1" is one hour east,
    // "+01:00". "NST3:30" is west, so 13:03:07 becomes 09:33:07 with "-03:30".
    const struct {
        const char* rule;
        system_clock::time_point moment;
        const char* expected;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", kWinter, "2026-12-16T14:03:07+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kSummer, "2026-07-01T14:00:00+02:00"},
        {"UTC0", kWinter, "2026-12-16T13:03:07+00:00"},
        {"EST5EDT,M3.2.0,M11.1.0", kWinter, "2026-12-16T08:03:07-05:00"},
        {"IST-5:30", kWinter, "2026-12-16T18:33:07+05:30"},
        {"NST3:30NDT,M3.2.0,M11.1.0", kWinter, "2026-12-16T09:33:07-03:30"},
    };
    for (const auto& c : cases) {
        zone(c.rule);
        EXPECT_EQ(localTimeWithOffset(c.moment), c.expected) << c.rule;
    }
}

// The same local reading as a file name holds it.
TEST_F(LocalTimeInZone, GivesTheCompactReadingOfTheSameLocalTime) {
    zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(compactLocalTime(kWinter), "20261216-140307");
    EXPECT_EQ(compactLocalTime(kSummer), "20260701-140000");
    zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(compactLocalTime(kWinter), "20261216-080307");
}
#endif

}  // namespace
}  // namespace kl720::test
