#pragma once

#include <string>

#include "display/forwarding_boxes.h"
#include "system/desktop_notifier.h"

namespace kl720 {

// The boxes of a window program started from its menu, where nobody sees standard error: the
// cause of a port that cannot be held also goes to the desktop, naming `kl720 ports`. The box
// "CreateFile failed!" itself is the wrapped boxes' own, unchanged.
class NotifyingBoxes : public ForwardingBoxes {
  public:
    NotifyingBoxes(MessageBoxes& shown, DesktopNotifier& desktop)
        : ForwardingBoxes(shown), desktop_(desktop) {}

    void portFailureCause(std::string_view line) override;

  private:
    DesktopNotifier& desktop_;
};

// The notification's summary and the line under the cause.
inline constexpr std::string_view kPortFailureSummary = "Le port série ne s'ouvre pas";
inline constexpr std::string_view kPortsCommandHint =
    "Dans un terminal, kl720 ports dit pourquoi et que faire.";

// The notice the menu's launcher printed when it created the working folder.
inline constexpr std::string_view kFolderCreatedSummary = "Dossier de travail créé";

}  // namespace kl720
