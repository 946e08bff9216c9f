#pragma once

#include <windows.h>

#include <string>

namespace kl720::form_win32 {

// The texts the Win32 controls hold, read back whole: empty where there is none or the control
// refuses to give it.
std::wstring windowText(HWND handle);
std::wstring itemText(HWND selector, int item);

}  // namespace kl720::form_win32
