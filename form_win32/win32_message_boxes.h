#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "display/message_boxes.h"

namespace kl720::form_win32 {

// The operator's boxes as Win32 message boxes, modal to the form's window; called on the GUI
// thread only (a run's worker goes through Win32WindowThread::runBoxes).
class Win32MessageBoxes : public MessageBoxes {
  public:
    // `applicationTitle` (UTF-8) captions the standard error box.
    explicit Win32MessageBoxes(std::string_view applicationTitle);

    // The window the boxes are modal to; none until the window exists.
    void setOwner(HWND owner) { owner_ = owner; }

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

  private:
    int show(std::string_view text, std::string_view caption, UINT type);

    std::string applicationTitle_;
    HWND owner_ = nullptr;
};

}  // namespace kl720::form_win32
