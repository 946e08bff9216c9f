#pragma once

#include <string>
#include <vector>

#include "display/message_boxes.h"

namespace kl720::test {

// Records every box in order; questions are answered from a queue (OK once it is empty).
class RecordingBoxes : public MessageBoxes {
  public:
    struct Shown {
        std::string kind;  // "failure", "question", "notice" or "standard error"
        std::string text;
        std::string caption;
        bool errorIcon = false;
    };

    void beep() override { ++beeps; }
    void failure(std::string_view text, std::string_view caption) override {
        shown.push_back({"failure", std::string(text), std::string(caption), true});
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        shown.push_back(
            {"question", std::string(text), std::string(caption), icon == QuestionIcon::Error});
        if (answers.empty()) {
            return true;
        }
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        shown.push_back({"notice", std::string(text), std::string(caption), false});
    }
    void standardError(std::string_view text) override {
        shown.push_back({"standard error", std::string(text), "", true});
    }

    std::vector<Shown> shown;
    std::vector<bool> answers;
    int beeps = 0;  // the lone beeps, not those that come with a box
};

}  // namespace kl720::test
