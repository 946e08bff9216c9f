/*
 * Pairs a form's table and profile with a maker for the matching logic class. Nothing is built
 * here: the logic comes into being when a window calls the maker with its view, thread and boxes.
 */
#include "form/form_program.h"

#include "form/backup_form_logic.h"
#include "form/backup_form_table.h"
#include "form/flash_form_logic.h"
#include "form/flash_form_table.h"

namespace kl720::form {

namespace {

template <typename Logic>
MakeFormLogic makerOf() {
    return [](FormView& view, WindowThread& thread, MessageBoxes& boxes) {
        return std::make_unique<Logic>(view, thread, boxes);
    };
}

}  // namespace

FormProgram flashTerminalProgram() {
    return {flashFormTable(), kFlashTerminalProfile, makerOf<FlashFormLogic>()};
}

FormProgram backupToolProgram() {
    return {backupFormTable(), kBackupToolProfile, makerOf<BackupFormLogic>()};
}

}  // namespace kl720::form
