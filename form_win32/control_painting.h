#pragma once

#include <windows.h>

namespace kl720::form_win32 {

// The painting of the controls that no Win32 class has: gauges, panels, the group box, shapes
// and pictures. Registered once per process.
void registerDrawnControls(HINSTANCE instance);
inline constexpr const wchar_t* kDrawnControlClass = L"KL720FormDrawn";

}  // namespace kl720::form_win32
