#pragma once

#include <string>
#include <string_view>

#include "display/message_boxes.h"

namespace kl720::test {

// For a run with nobody at the screen: each box is printed on standard output, as the operator
// would have read it, and answered OK.
class PrintingBoxes : public MessageBoxes {
  public:
    // `title`: the program's, which captions the standard error report.
    explicit PrintingBoxes(std::string title);

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

  private:
    std::string title_;
};

}  // namespace kl720::test
