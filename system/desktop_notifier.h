#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kl720 {

// The desktop's notifications (the freedesktop notification service): what a program started
// from a menu, whose standard error nobody sees, shows beside its windows.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    // Hands `summary` and `body` to the desktop and returns without waiting for it to show them;
    // false when they could not be handed over (the reason then goes to standard error).
    virtual bool notify(std::string_view summary, std::string_view body) = 0;
};

// notify-send (Debian's libnotify-bin), looked up on PATH and started with an argument vector,
// never through a shell; `appName` names the program to the desktop.
std::unique_ptr<DesktopNotifier> makeNotifySendNotifier(std::string appName);

}  // namespace kl720
