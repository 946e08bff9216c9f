/*
 * Builds the application, the printing boxes and the window, schedules the automatic run, then
 * enters the event loop, whose exit code it returns. A wrong argument count ends with 2 before Qt
 * starts.
 */
#include "demo_driver/demo_program.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "demo_driver/demo_autorun.h"
#include "doubles/printing_boxes.h"
#include "form/common_control_names.h"
#include "form_qt/program_main.h"
#include "form_qt/text_conversion.h"

namespace kl720::form_qt {

int runDemo(const form::FormProgram& program,
            const std::function<QStringList(const QtFormWindow&)>& outcomeOf, int argc,
            char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    // Read before QApplication, which may remove arguments it knows from argv.
    const QString picture = QString::fromLocal8Bit(argv[1]);
    QApplication application(argc, argv);
    prepareProgram(application, qtText(program.profile.title));
    test::PrintingBoxes boxes{std::string(program.profile.title)};
    QtFormWindow window(boxes, program);
    window.show();
    // The lambda's references stay valid because exec() below keeps this frame alive through the
    // run.
    startDemoRun(
        window, *window.widgets().get<QPushButton>(form::common_controls::Button1),
        window.runGuard(), [&window, &outcomeOf] { return outcomeOf(window); }, picture);
    return application.exec();
}

}  // namespace kl720::form_qt
