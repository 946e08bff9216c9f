/*
 * The base class builds the controls first; flashFormOf then picks them out by name, and the logic
 * is attached last.
 */
#include "flashloader/window/flash_window.h"

#include "form/flash_form_table.h"

namespace kl720::form_qt {

FlashWindow::FlashWindow(MessageBoxes& boxes)
    : QtFormWindow(boxes, kFlashTerminalProfile, form::flashFormTable()),
      form_(flashFormOf(widgets())),
      logic_(*this, windowThread(), boxes) {
    attach(logic_);
}

}  // namespace kl720::form_qt
