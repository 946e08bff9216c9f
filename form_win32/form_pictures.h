#pragma once

#include <windows.h>

#include <string_view>

// The two drawings of the forms, drawn with GDI alone.
namespace kl720::form_win32 {

inline constexpr int kBannerWidth = 505;
inline constexpr int kBannerHeight = 57;
inline constexpr int kEmblemSize = 64;

// The band across the top: the model's name on a navy-to-teal sky, a row of flash sectors, and
// the program's purpose (UTF-8) on the right. Drawn with its top left corner at `left`, `top`.
void drawBanner(HDC dc, int left, int top, std::string_view purpose);

// The instrument with its cable, on whatever lies behind it.
void drawEmblem(HDC dc, int left, int top);

}  // namespace kl720::form_win32
