#pragma once

#include <cstdint>

namespace kl720 {

// A colour as the window toolkit takes it: 00BBGGRRh, or a system colour marked by the high byte.
using Colour = std::uint32_t;

inline constexpr Colour kLightYellow = 0x80FFFF;
inline constexpr Colour kGrey = 0xC0C0C0;
inline constexpr Colour kLightGreen = 0x86FFC6;
inline constexpr Colour kLightBlue = 0xFF8080;
inline constexpr Colour kLightRed = 0x8080FF;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kTeal = 0x808000;
inline constexpr Colour kNavy = 0x800000;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kDarkBlue = 0xA00000;
// The system's colour for button faces, whatever the desktop sets it to.
inline constexpr Colour kButtonFace = 0xFF00000F;

inline constexpr bool isSystemColour(Colour c) {
    return (c & 0xFF000000u) != 0;
}
inline constexpr int redOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

}  // namespace kl720
