#pragma once

#include <QApplication>
#include <QString>
#include <string_view>

#include "system/standard_streams.h"
#include "system/termination_cleanup.h"
#include "form_qt/message_boxes.h"

namespace kl720::form_qt {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a window program does before anything else. Ended by a signal in the middle of a backup,
// the program leaves the earlier image as it was and no new one half-written beside it.
inline void prepareProgram(QApplication& application, const QString& title) {
    platform::removeMarkedFileOnTermination();
    application.setApplicationName(title);
}

// The whole life of one program: the application with its title, the main window with the
// operator's boxes, the event loop.
template <typename Window>
int runProgram(int argc, char* argv[], std::string_view title) {
    // Before the toolkit opens its own files: the port must never take a standard stream's number.
    platform::keepStandardStreamsOpen();
    QApplication application(argc, argv);
    prepareProgram(application, qtText(title));
    QtMessageBoxes boxes(qtText(title));
    Window window(boxes);
    boxes.setParentWindow(&window);
    window.show();
    return application.exec();
}

}  // namespace kl720::form_qt
