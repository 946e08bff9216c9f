#pragma once

#include <functional>

#include "display/forwarding_boxes.h"

namespace kl720::form {

// Hands every box of a run to the window's own boxes on the GUI thread and waits for the answer,
// so that a box stays modal and the run stops until the operator has answered it. Whatever the
// run showed before the box is on the screen when the box comes up: `showNow` brings the screen
// up to date on the GUI thread first.
class GuiThreadBoxes : public ForwardingBoxes {
  public:
    // Runs a call on the GUI thread and returns once it has run (WindowThread::callAndWait).
    using CallAndWait = std::function<void(const std::function<void()>&)>;

    GuiThreadBoxes(MessageBoxes& shown, CallAndWait callAndWait, std::function<void()> showNow)
        : ForwardingBoxes(shown),
          callAndWait_(std::move(callAndWait)),
          showNow_(std::move(showNow)) {}

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

  private:
    void handOver(const std::function<void()>& box);

    CallAndWait callAndWait_;
    std::function<void()> showNow_;
};

}  // namespace kl720::form
