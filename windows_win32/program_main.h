#pragma once

#include <functional>
#include <memory>

#include "display/message_boxes.h"
#include "system/program_profile.h"
#include "window_logic/form_logic.h"
#include "window_logic/form_table.h"
#include "window_logic/form_view.h"
#include "window_logic/window_thread.h"

namespace kl720::win32 {

using MakeLogic = std::function<std::unique_ptr<form::FormLogic>(
    form::FormView&, form::WindowThread&, MessageBoxes&)>;

// The whole life of one program: the form's window with its boxes, its GUI thread and its
// logic, FormCreate, the window shown, the message loop until the window has gone. Returns the
// program's exit code.
int runFormProgram(const form::FormTable& table, const ProgramProfile& profile,
                   const MakeLogic& makeLogic, int show);

}  // namespace kl720::win32
