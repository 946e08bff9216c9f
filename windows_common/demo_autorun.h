#pragma once

#include <QAbstractButton>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>

#include "display/message_boxes.h"
#include "windows_common/run_guard.h"

namespace kl720::gui {

// The demo driver's switch: KL720_DEMO_AUTORUN names the picture to save. Unset, the programs
// behave as they always do.
std::optional<QString> demoScreenshotPath();

// Boxes for a demo with nobody at the screen: each box is printed and answered OK.
class PrintingBoxes : public MessageBoxes {
  public:
    void beep() override;
    void failure(std::string_view text, std::string_view caption) override;
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override;
    void plainNotice(std::string_view text, std::string_view caption) override;
    void standardError(std::string_view text) override;
};

// Once the window shows: presses `button`, waits for the run's end, prints `outcome`, saves the
// window's picture and ends the program (exit code 0).
void startDemoRun(QMainWindow& window, QAbstractButton& button, RunGuard& guard,
                  std::function<QStringList()> outcome, const QString& screenshotPath);

}  // namespace kl720::gui
