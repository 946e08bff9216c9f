#pragma once

#include <QStringList>

#include "form_qt/form_window.h"

namespace kl720::form_qt {

// What a run left on a window, one line per display, for the demo's printout.
QStringList flashOutcomeOf(const QtFormWindow& window);
QStringList backupOutcomeOf(const QtFormWindow& window);

}  // namespace kl720::form_qt
