#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "display/message_boxes.h"

namespace kl720::test {

// For a run that must go through untouched: every box but the lone beep counts, and is printed
// on standard error after `prefix`; a question is answered yes.
class CountingBoxes : public MessageBoxes {
  public:
    explicit CountingBoxes(std::string prefix) : prefix_(std::move(prefix)) {}

    void beep() override {}
    void failure(std::string_view text, std::string_view caption) override { note(text, caption); }
    bool question(std::string_view text, std::string_view caption, QuestionIcon) override {
        note(text, caption);
        return true;
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        note(text, caption);
    }
    void standardError(std::string_view text) override { note(text, ""); }

    int shown = 0;

  private:
    void note(std::string_view text, std::string_view caption) {
        ++shown;
        std::fprintf(stderr, "%s: %.*s / %.*s\n", prefix_.c_str(), static_cast<int>(text.size()),
                     text.data(), static_cast<int>(caption.size()), caption.data());
    }

    std::string prefix_;
};

}  // namespace kl720::test
