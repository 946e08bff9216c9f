#pragma once

#include <string>

namespace kl720 {

// What the menu entry's launcher (menu-start) tells a window program through its environment:
// KL720_MENU_START=1 when it started the program, and KL720_MENU_NOTICE the notice it printed on
// standard error when it created the working folder. Started from a terminal, neither is there.
struct MenuStart {
    bool fromMenu = false;
    std::string notice;  // empty when there was none
};

// The environment's word, bounded: a notice is cut at 4096 bytes and its control characters
// other than line ends are shown as spaces.
MenuStart menuStartFromEnvironment();

}  // namespace kl720
