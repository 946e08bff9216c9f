#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "form/form_view.h"

namespace kl720::form_win32 {

// The system's file-open dialog, modal to `owner`, started in the folder of `currentPath`. A
// typed name need not exist: a new backup file is named that way. The path is UTF-8; nothing
// when the operator cancels.
std::optional<std::string> chooseFile(HWND owner, const form::FileChoice& choice,
                                      const std::string& currentPath);

// The dialog's filter list for `choice`: the filter as its own description, then the patterns
// it names between its brackets, each string ended by a zero and the list by another.
std::wstring filterList(const form::FileChoice& choice);

}  // namespace kl720::form_win32
