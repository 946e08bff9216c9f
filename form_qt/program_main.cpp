/*
 * Starts a form program: it sets up the process and the Qt application, then the message boxes,
 * the desktop menu and the window, and runs the event loop until it ends. Each local is used by
 * later ones, so their order matters both here and in reverse on return.
 */
#include "form_qt/program_main.h"

#include <memory>

#include "form/menu_desktop.h"
#include "form_qt/form_window.h"
#include "form_qt/qt_message_boxes.h"
#include "form_qt/text_conversion.h"
#include "system/menu_start.h"
#include "system/standard_streams.h"
#include "system/termination_cleanup.h"

namespace kl720::form_qt {

void prepareProgram(QApplication& application, const QString& title) {
    platform::removeMarkedFileOnTermination();
    application.setApplicationName(title);
}

int runFormProgram(const form::FormProgram& program, int argc, char* argv[]) {
    // Before the toolkit opens its own files: the port must never take a standard stream's number.
    platform::keepStandardStreamsOpen();
    QApplication application(argc, argv);
    const QString title = qtText(program.profile.title);
    prepareProgram(application, title);
    QtMessageBoxes boxes(title);
    const std::unique_ptr<DesktopNotifier> desktop =
        makeNotifySendNotifier(std::string(program.profile.name));
    form::MenuDesktop menu(menuStartFromEnvironment(), *desktop, boxes);
    QtFormWindow window(menu.boxes(), program);
    // The window needs the boxes for its construction, so they can get it as parent only now;
    // FormCreate has already run by then.
    boxes.setParentWindow(&window);
    window.show();
    return application.exec();
}

}  // namespace kl720::form_qt
