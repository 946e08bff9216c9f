#include "windows_win32/program_main.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "system/standard_streams.h"
#include "system/termination_cleanup.h"
#include "windows_win32/form_view_win32.h"
#include "windows_win32/form_window.h"
#include "windows_win32/gui_thread.h"
#include "windows_win32/message_boxes_win32.h"

namespace kl720::win32 {

int runFormProgram(const form::FormTable& table, const ProgramProfile& profile,
                   const MakeLogic& makeLogic, int show) {
    platform::keepStandardStreamsOpen();
    // Ended in the middle of a backup, the program leaves no half-written image behind.
    platform::removeMarkedFileOnTermination();
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);

    // Made in this order and gone in the other: the logic waits for its run's end before the
    // thread, the boxes and the window go.
    FormWindow window(table, profile);
    window.quitWhenDestroyed(true);
    Win32MessageBoxes boxes(profile.title);
    boxes.setOwner(window.handle());
    GuiThread thread(window.controls(), boxes);
    Win32FormView view(window);
    const std::unique_ptr<form::FormLogic> logic = makeLogic(view, thread, boxes);
    window.connect(*logic, thread);

    logic->FormCreate();
    window.show(show);
    return thread.runMessageLoop();
}

}  // namespace kl720::win32
