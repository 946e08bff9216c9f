#pragma once

#include "form/form_program.h"

namespace kl720::form_win32 {

// The whole life of one program: the form's window with its boxes, its GUI thread and its
// logic, FormCreate, the window shown, the message loop until the window has gone. Returns the
// program's exit code.
int runFormProgram(const form::FormProgram& program, int show);

}  // namespace kl720::form_win32
