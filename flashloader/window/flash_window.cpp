#include "flashloader/window/flash_window.h"

#include "window_logic/flash_form_table.h"

namespace kl720::gui {

FlashWindow::FlashWindow(MessageBoxes& boxes)
    : QtFormWindow(boxes, kFlashTerminalProfile, form::flashFormTable()),
      form_(flashFormOf(widgets())),
      logic_(*this, windowThread(), boxes) {
    attach(logic_);
}

}  // namespace kl720::gui
