#pragma once

#include "display/message_boxes.h"

namespace kl720 {

// Boxes that pass every call on to the boxes they wrap: the base of the decorators (the run's
// outcome recorder, the hand-over to the GUI thread), which change only the calls they are about.
class ForwardingBoxes : public MessageBoxes {
  public:
    explicit ForwardingBoxes(MessageBoxes& wrapped) : wrapped_(wrapped) {}

    void beep() override { wrapped_.beep(); }
    void failure(std::string_view text, std::string_view caption) override {
        wrapped_.failure(text, caption);
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        return wrapped_.question(text, caption, icon);
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        wrapped_.plainNotice(text, caption);
    }
    void portFailureCause(std::string_view line) override { wrapped_.portFailureCause(line); }
    void standardError(std::string_view text) override { wrapped_.standardError(text); }

  private:
    MessageBoxes& wrapped_;
};

}  // namespace kl720
