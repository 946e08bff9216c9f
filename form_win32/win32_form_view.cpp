/*
 * Opens the file dialog on behalf of the form's logic, with the form's window handed over as its
 * owner.
 */
#include "form_win32/win32_form_view.h"

#include "form_win32/file_dialog.h"

namespace kl720::form_win32 {

std::optional<std::string> Win32FormView::chooseFile(const form::FileChoice& choice,
                                                     const std::string& currentPath) {
    return form_win32::chooseFile(window_.handle(), choice, currentPath);
}

}  // namespace kl720::form_win32
