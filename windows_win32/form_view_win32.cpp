/*
 * Passes the form's file request on to the dialog function, adding the window's handle.
 */
#include "windows_win32/form_view_win32.h"

#include "windows_win32/file_open_dialog.h"

namespace kl720::win32 {

std::optional<std::string> Win32FormView::chooseFile(const form::FileChoice& choice,
                                                     const std::string& currentPath) {
    // Without win32:: the name would find this two-argument member and not compile.
    return win32::chooseFile(window_.handle(), choice, currentPath);
}

}  // namespace kl720::win32
