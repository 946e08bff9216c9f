#pragma once

#include <functional>
#include <memory>

#include "display/message_boxes.h"
#include "form/form_logic.h"
#include "form/form_table.h"
#include "form/form_view.h"
#include "form/window_thread.h"
#include "system/program_profile.h"

namespace kl720::form {

// Makes a window's logic once the toolkit's window, GUI thread and boxes exist.
using MakeFormLogic =
    std::function<std::unique_ptr<FormLogic>(FormView&, WindowThread&, MessageBoxes&)>;

// One window program as every toolkit makes it: the form's table, the program's profile (title,
// outer size) and the maker of its logic.
struct FormProgram {
    const FormTable& table;
    const ProgramProfile& profile;
    MakeFormLogic makeLogic;
};

// The flash terminal (`flashloader`) and the backup tool (`backuptool`).
FormProgram flashTerminalProgram();
FormProgram backupToolProgram();

}  // namespace kl720::form
