#pragma once

#include "display/message_boxes.h"
#include "windows_common/gui_thread.h"

namespace kl720::gui {

// Hands every box of a run to the window's boxes on the GUI thread and waits for the answer, so
// that a box stays modal and the run stops until the operator has answered it.
class GuiThreadBoxes : public MessageBoxes {
  public:
    explicit GuiThreadBoxes(MessageBoxes& shown) : shown_(shown) {}

    void beep() override {
        onGuiThread([&] { shown_.beep(); });
    }
    void failure(std::string_view text, std::string_view caption) override {
        onGuiThread([&] { shown_.failure(text, caption); });
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        return onGuiThread([&] { return shown_.question(text, caption, icon); });
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        onGuiThread([&] { shown_.plainNotice(text, caption); });
    }
    void standardError(std::string_view text) override {
        onGuiThread([&] { shown_.standardError(text); });
    }

  private:
    MessageBoxes& shown_;
};

}  // namespace kl720::gui
