#include <QApplication>

#include "backuptool/window/backup_window.h"
#include "windows_common/demo_autorun.h"
#include "windows_common/qt_message_boxes.h"

int main(int argc, char* argv[]) {
    using namespace kl720::windows;
    QApplication application(argc, argv);
    const QString title = QString::fromUtf8(kBackupApplicationTitle);
    QApplication::setApplicationName(title);

    const auto demoPicture = demoScreenshotPath();
    QtMessageBoxes operatorBoxes(title);
    PrintingBoxes demoBoxes;
    kl720::MessageBoxes& boxes =
        demoPicture ? static_cast<kl720::MessageBoxes&>(demoBoxes) : operatorBoxes;

    BackupWindow window(boxes);
    operatorBoxes.setParentWindow(&window);
    window.show();
    if (demoPicture) {
        startDemoRun(
            window, *window.form().Button1, window.runGuard(),
            [&window] { return window.outcome(); }, *demoPicture);
    }
    return application.exec();
}
