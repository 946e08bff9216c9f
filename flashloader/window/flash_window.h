#pragma once

#include <string>

#include "flashloader/window/flash_form.h"
#include "form/flash_form_logic.h"
#include "form_qt/form_window.h"

namespace kl720::form_qt {

// Form1, the flash terminal's main window. Creating it runs the start-up in the process's
// current folder; closing it closes the serial port.
class FlashWindow : public QtFormWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit FlashWindow(MessageBoxes& boxes);

    const FlashForm& form() const { return form_; }
    form::FlashFormLogic& logic() { return logic_; }
    const SerialPort& port() const { return logic_.port(); }
    const std::string& applicationFile() const { return logic_.applicationFile(); }

  private:
    FlashForm form_;
    form::FlashFormLogic logic_;
};

}  // namespace kl720::form_qt
