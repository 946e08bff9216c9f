#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kl720::form_win32 {

// The lines of `text` within `width` pixels in the font selected into `dc`: each line as many
// words as fit, the blanks at its end left out of the measure, so that they hang past the right
// edge and a run of blanks pushes the next word onto the next line. A word wider than the line
// stands alone on its line.
std::vector<std::wstring> wrappedLines(HDC dc, const std::wstring& text, int width);

}  // namespace kl720::form_win32
