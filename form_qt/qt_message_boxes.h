#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "display/message_boxes.h"

namespace kl720::form_qt {

// The operator's message boxes: modal, over the main window. Call on the GUI thread only; a run's
// worker reaches them through GuiThreadBoxes.
class QtMessageBoxes : public MessageBoxes {
  public:
    // `applicationTitle` captions the standard error report. `sound` is the system's alert.
    explicit QtMessageBoxes(QString applicationTitle, std::function<void()> sound = {});

    void setParentWindow(QWidget* window) { parent_ = window; }

    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;

  private:
    QString applicationTitle_;
    std::function<void()> sound_;
    QWidget* parent_ = nullptr;
};

}  // namespace kl720::form_qt
