#pragma once

#include <windows.h>

#include <map>
#include <utility>

#include "display/colours.h"
#include "form/form_table.h"

namespace kl720::form_win32 {

// The colour as GDI takes it; the button-face marker becomes the desktop's own colour.
COLORREF gdiColour(Colour colour);

// The fonts and brushes one window uses, each made once and deleted with the window's stock.
class GdiStock {
  public:
    GdiStock() = default;
    ~GdiStock();
    GdiStock(const GdiStock&) = delete;
    GdiStock& operator=(const GdiStock&) = delete;

    // Arial for both faces of the forms: the system face of the form is drawn with the same
    // metric-compatible sans serif, so the fixed-size captions keep fitting their boxes.
    HFONT font(const form::Font& font);
    HBRUSH brush(Colour colour);

  private:
    std::map<std::pair<int, bool>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace kl720::form_win32
