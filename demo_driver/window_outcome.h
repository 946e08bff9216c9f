#pragma once

#include <QStringList>

#include "backuptool/window/backup_window.h"
#include "flashloader/window/flash_window.h"

namespace kl720::form_qt {

// What a run left on a window, one line per display, for the demo's printout.
QStringList outcomeOf(const FlashWindow& window);
QStringList outcomeOf(const BackupWindow& window);

}  // namespace kl720::form_qt
