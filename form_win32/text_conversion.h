#pragma once

#include <string>
#include <string_view>

// The forms and the files speak UTF-8; Win32's "W" calls speak UTF-16. Every text that crosses
// between them goes through these two, so that no accent is read in the system's code page.
namespace kl720::form_win32 {

// A byte sequence that is no UTF-8 comes out with U+FFFD in place of its bad bytes.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

}  // namespace kl720::form_win32
