/*
 * Runs the backup tool's window program and returns its exit code.
 */
#include "form/form_program.h"
#include "form_qt/program_main.h"

int main(int argc, char* argv[]) {
    return kl720::form_qt::runFormProgram(kl720::form::backupToolProgram(), argc, argv);
}
