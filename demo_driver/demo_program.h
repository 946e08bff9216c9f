#pragma once

#include <QApplication>
#include <QString>
#include <cstdio>
#include <string>
#include <string_view>

#include "demo_driver/demo_autorun.h"
#include "demo_driver/window_outcome.h"
#include "doubles/printing_boxes.h"
#include "form_qt/program_main.h"

namespace kl720::form_qt {

// A window program with nobody at the screen: the same window as the program's, its boxes printed
// and answered OK; once it shows, the run button is pressed, and at the run's end the outcome is
// printed and a picture of the window saved at the path given as the one argument.
template <typename Window>
int runDemo(int argc, char* argv[], std::string_view title) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    QApplication application(argc, argv);
    prepareProgram(application, qtText(title));
    test::PrintingBoxes boxes{std::string(title)};
    Window window(boxes);
    window.show();
    startDemoRun(
        window, *window.form().Button1, window.runGuard(), [&window] { return outcomeOf(window); },
        picture);
    return application.exec();
}

}  // namespace kl720::form_qt
