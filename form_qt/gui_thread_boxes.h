#pragma once

#include "display/message_boxes.h"
#include "form_qt/display_queue.h"
#include "form_qt/on_gui_thread.h"

namespace kl720::form_qt {

// Hands every box of a run to the window's boxes on the GUI thread and waits for the answer, so
// that a box stays modal and the run stops until the operator has answered it. Whatever the run
// showed before the box is on the screen when the box comes up.
class GuiThreadBoxes : public MessageBoxes {
  public:
    GuiThreadBoxes(MessageBoxes& shown, DisplayQueue& display) : shown_(shown), display_(display) {}

    void beep() override {
        onGuiThread([&] {
            display_.showNow();
            shown_.beep();
        });
    }
    void failure(std::string_view text, std::string_view caption) override {
        onGuiThread([&] {
            display_.showNow();
            shown_.failure(text, caption);
        });
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        return onGuiThread([&] {
            display_.showNow();
            return shown_.question(text, caption, icon);
        });
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        onGuiThread([&] {
            display_.showNow();
            shown_.plainNotice(text, caption);
        });
    }
    void standardError(std::string_view text) override {
        onGuiThread([&] {
            display_.showNow();
            shown_.standardError(text);
        });
    }

  private:
    MessageBoxes& shown_;
    DisplayQueue& display_;
};

}  // namespace kl720::form_qt
