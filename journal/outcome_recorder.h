#pragma once

#include <optional>
#include <string>

#include "display/forwarding_boxes.h"

namespace kl720 {

// Shows every box through the boxes the operator sees and keeps how the run ended, as the journal
// words it: "ok" after the closing beep, the text of the first failure the operator was shown,
// "non" after a question answered no.
class OutcomeRecorder : public ForwardingBoxes {
  public:
    explicit OutcomeRecorder(MessageBoxes& shown) : ForwardingBoxes(shown) {}

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

    // "ok", the failure text or "non"; "inachevé" for a run that ended without telling why.
    std::string result() const;

  private:
    void keepFirst(std::string_view ending);

    std::optional<std::string> ending_;
    bool completed_ = false;
};

}  // namespace kl720
