/*
 * Turns the form's colours and fonts into GDI objects and keeps them for reuse. A request is
 * looked up in a map first, and only a miss makes a new object. The stock owns the handles, so
 * callers must not delete them or use them after it has gone.
 */
#include "form_win32/gdi_stock.h"

namespace kl720::form_win32 {

COLORREF gdiColour(Colour colour) {
    // The low byte of a system colour is the index GetSysColor takes.
    if (isSystemColour(colour)) {
        return ::GetSysColor(static_cast<int>(colour & 0xFFu));
    }
    return RGB(redOf(colour), greenOf(colour), blueOf(colour));
}

GdiStock::~GdiStock() {
    for (const auto& [key, handle] : fonts_) {
        ::DeleteObject(handle);
    }
    for (const auto& [key, handle] : brushes_) {
        ::DeleteObject(handle);
    }
}

HFONT GdiStock::font(const form::Font& font) {
    // Size and weight alone tell fonts apart: 13 pixels bold is the key (13, true) and a height of
    // -13.
    const auto key = std::make_pair(font.pixels, font.bold);
    if (const auto known = fonts_.find(key); known != fonts_.end()) {
        return known->second;
    }
    // A negative height asks for the character height, as the form gives it, not the cell's.
    HFONT made = ::CreateFontW(-font.pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    fonts_.emplace(key, made);
    return made;
}

HBRUSH GdiStock::brush(Colour colour) {
    // Keyed by the resolved colour, so a system colour changed on the desktop gets a new brush
    // instead of the old one.
    const COLORREF shown = gdiColour(colour);
    if (const auto known = brushes_.find(shown); known != brushes_.end()) {
        return known->second;
    }
    HBRUSH made = ::CreateSolidBrush(shown);
    brushes_.emplace(shown, made);
    return made;
}

}  // namespace kl720::form_win32
