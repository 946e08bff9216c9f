#include "form_win32/program_main.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "form_win32/form_window.h"
#include "form_win32/win32_form_view.h"
#include "form_win32/win32_message_boxes.h"
#include "form_win32/win32_window_thread.h"
#include "system/standard_streams.h"
#include "system/termination_cleanup.h"

namespace kl720::form_win32 {

int runFormProgram(const form::FormProgram& program, int show) {
    platform::keepStandardStreamsOpen();
    // Ended in the middle of a backup, the program leaves no half-written image behind.
    platform::removeMarkedFileOnTermination();
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);

    // Made in this order and gone in the other: the logic waits for its run's end before the
    // thread, the boxes and the window go.
    FormWindow window(program.table, program.profile);
    window.quitWhenDestroyed(true);
    Win32MessageBoxes boxes(program.profile.title);
    boxes.setOwner(window.handle());
    Win32WindowThread thread(window.controls(), boxes);
    Win32FormView view(window);
    const std::unique_ptr<form::FormLogic> logic = program.makeLogic(view, thread, boxes);
    window.connect(*logic, thread);

    logic->FormCreate();
    window.show(show);
    return thread.runMessageLoop();
}

}  // namespace kl720::form_win32
