#pragma once

#include <QApplication>
#include <QString>

#include "settings/termination_cleanup.h"
#include "windows_common/demo_autorun.h"
#include "windows_common/qt_message_boxes.h"

namespace kl720::gui {

// The whole life of one program: the application with its title, the main window, the event
// loop. Under the demo driver the boxes are printed and answered, and the run button is pressed.
template <typename Window>
int runProgram(int argc, char* argv[], const QString& title) {
    // Ended by a signal in the middle of a backup, the program leaves the earlier image as it
    // was and no new one half-written beside it.
    platform::removeMarkedFileOnTermination();
    QApplication application(argc, argv);
    QApplication::setApplicationName(title);

    const auto demoPicture = demoScreenshotPath();
    QtMessageBoxes operatorBoxes(title);
    PrintingBoxes demoBoxes;
    MessageBoxes& boxes = demoPicture ? static_cast<MessageBoxes&>(demoBoxes) : operatorBoxes;

    Window window(boxes);
    operatorBoxes.setParentWindow(&window);
    window.show();
    if (demoPicture) {
        startDemoRun(
            window, *window.form().Button1, window.runGuard(),
            [&window] { return window.outcome(); }, *demoPicture);
    }
    return application.exec();
}

}  // namespace kl720::gui
