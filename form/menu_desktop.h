#pragma once

#include <memory>

#include "display/notifying_boxes.h"
#include "system/desktop_notifier.h"
#include "system/menu_start.h"

namespace kl720::form {

// A window program's boxes as its start made them. Started from its menu entry, whose standard
// error nobody sees, the desktop is told what the program says there for the operator: the notice
// of the working folder just created, at once, and the cause of a port that cannot be held, with
// each "CreateFile failed!". Started from a terminal, the boxes are `shown` alone.
class MenuDesktop {
  public:
    MenuDesktop(const MenuStart& start, DesktopNotifier& desktop, MessageBoxes& shown);

    MessageBoxes& boxes() { return notifying_ ? *notifying_ : shown_; }

  private:
    MessageBoxes& shown_;
    std::unique_ptr<NotifyingBoxes> notifying_;
};

}  // namespace kl720::form
