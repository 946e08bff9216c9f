#include "system/station_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

// The names the journal writes as `poste` and `utilisateur`, checked against what the system
// gives through another way of asking.

namespace kl720::test {
namespace {

#ifdef _WIN32
// The names Windows puts in every process's environment at logon.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

TEST(StationNames, AreTheComputerAndTheUserThatWindowsNames) {
    const std::string computer = environmentValue("COMPUTERNAME");
    const std::string user = environmentValue("USERNAME");
    if (computer.empty() || user.empty()) {
        GTEST_SKIP() << "no COMPUTERNAME or USERNAME to compare with";
    }
    EXPECT_EQ(platform::stationName(), computer);
    EXPECT_EQ(platform::accountName(), user);
}
#else
TEST(StationNames, AreTheHostAndTheRealUsersAccount) {
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    EXPECT_EQ(platform::stationName(), system.nodename);
    // The account is the real user's, whatever the environment says.
    const std::string account = platform::accountName();
    EXPECT_FALSE(account.empty());
    const char* before = std::getenv("USER");
    const std::string saved = before == nullptr ? std::string() : before;
    ::setenv("USER", "quelqu'un d'autre", 1);
    EXPECT_EQ(platform::accountName(), account);
    if (before == nullptr) {
        ::unsetenv("USER");
    } else {
        ::setenv("USER", saved.c_str(), 1);
    }
}
#endif

}  // namespace
}  // namespace kl720::test
