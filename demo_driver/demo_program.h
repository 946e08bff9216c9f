#pragma once

#include <QStringList>
#include <functional>

#include "form/form_program.h"
#include "form_qt/form_window.h"

namespace kl720::form_qt {

// A window program with nobody at the screen: the same window as the program's, its boxes printed
// and answered OK; once it shows, the run button is pressed, and at the run's end the outcome is
// printed and a picture of the window saved at the path given as the one argument.
int runDemo(const form::FormProgram& program,
            const std::function<QStringList(const QtFormWindow&)>& outcomeOf, int argc,
            char* argv[]);

}  // namespace kl720::form_qt
