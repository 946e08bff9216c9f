/*
 * Checks how the launcher's two environment variables become a menu start: whether the program
 * came from the menu, and a notice cleaned and limited in length. The environment is shared by the
 * process, so the fixture clears both variables after the test.
 */
#include "system/menu_start.h"

#include <gtest/gtest.h>
#include <unistd.h>  // setenv: the launcher's environment is a POSIX one

#include <cstdlib>

namespace kl720::test {
namespace {

class MenuStartEnvironment : public ::testing::Test {
  protected:
    ~MenuStartEnvironment() override {
        ::unsetenv("KL720_MENU_START");
        ::unsetenv("KL720_MENU_NOTICE");
    }
};

TEST_F(MenuStartEnvironment, OnlyTheLaunchersOwnWordCountsAndTheNoticeIsBounded) {
    ::unsetenv("KL720_MENU_START");
    ::setenv("KL720_MENU_NOTICE", "left over", 1);
    // A notice without the start word is dropped, so text left over from an earlier start is not
    // shown.
    EXPECT_FALSE(menuStartFromEnvironment().fromMenu);
    EXPECT_EQ(menuStartFromEnvironment().notice, "");

    ::setenv("KL720_MENU_START", "yes", 1);
    EXPECT_FALSE(menuStartFromEnvironment().fromMenu);

    ::setenv("KL720_MENU_START", "1", 1);
    ::setenv("KL720_MENU_NOTICE", "dossier créé\n  ligne\x1b[31m deux\t", 1);
    const MenuStart start = menuStartFromEnvironment();
    EXPECT_TRUE(start.fromMenu);
    // The escape byte and the tab each become one space, while the line end and the accented
    // letters stay. "[31m" remains as harmless plain text.
    EXPECT_EQ(start.notice, "dossier créé\n  ligne [31m deux ");

    ::setenv("KL720_MENU_NOTICE", std::string(5000, 'x').c_str(), 1);
    // Of the 5000 bytes given, the first 4096 are kept; a long notice is cut, not refused.
    EXPECT_EQ(menuStartFromEnvironment().notice, std::string(4096, 'x'));
}

}  // namespace
}  // namespace kl720::test
