/*
 * Runs the backup tool's window unattended and prints what it shows.
 */
#include "demo_driver/demo_program.h"
#include "demo_driver/window_outcome.h"

int main(int argc, char* argv[]) {
    using namespace kl720;
    return form_qt::runDemo(form::backupToolProgram(), form_qt::backupOutcomeOf, argc, argv);
}
