/*
 * Wraps the boxes in NotifyingBoxes only for a start from the menu; otherwise notifying_ stays
 * null and boxes() returns shown_.
 */
#include "form/menu_desktop.h"

namespace kl720::form {

MenuDesktop::MenuDesktop(const MenuStart& start, DesktopNotifier& desktop, MessageBoxes& shown)
    : shown_(shown) {
    if (!start.fromMenu) {
        return;
    }
    notifying_ = std::make_unique<NotifyingBoxes>(shown, desktop);
    if (!start.notice.empty()) {
        desktop.notify(kFolderCreatedSummary, start.notice);
    }
}

}  // namespace kl720::form
