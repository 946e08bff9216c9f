#pragma once

#include <QApplication>
#include <QString>

#include "form/form_program.h"

namespace kl720::form_qt {

// What a window program does once its application exists. Ended by a signal in the middle of a
// backup, the program leaves the earlier image as it was and no new one half-written beside it.
void prepareProgram(QApplication& application, const QString& title);

// The whole life of one program: the application with its title, the form program's window with
// the operator's boxes, the event loop. Returns the program's exit code.
int runFormProgram(const form::FormProgram& program, int argc, char* argv[]);

}  // namespace kl720::form_qt
