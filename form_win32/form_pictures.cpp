/*
 * Paints the banner and the emblem with plain GDI calls, at a position given by the caller. Both
 * functions save the device context, move its viewport origin to that position so that their
 * coordinates count from the picture's own corner, and restore the context at the end.
 */
#include "form_win32/form_pictures.h"

#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

namespace {

struct Rgb {
    int red;
    int green;
    int blue;
};

constexpr Rgb kSkyLeft{0, 0, 128};
constexpr Rgb kSkyRight{0, 128, 128};
constexpr Rgb kSectorYellow{255, 255, 128};

// Goes from `from` at part 0 to `to` at part == whole, in integers. The product comes before the
// division, since part / whole alone would be 0 for a smaller part: mix(0, 128, 110, 255) is 14080
// / 255 = 55.
int mix(int from, int to, int part, int whole) {
    return from + (to - from) * part / whole;
}

// The last column is kBannerWidth - 1, so with that divisor it reaches kSkyRight exactly.
Rgb skyAt(int x) {
    return {mix(kSkyLeft.red, kSkyRight.red, x, kBannerWidth - 1),
            mix(kSkyLeft.green, kSkyRight.green, x, kBannerWidth - 1),
            mix(kSkyLeft.blue, kSkyRight.blue, x, kBannerWidth - 1)};
}

// `over` laid on `under` at `alpha` of 255: GDI draws no translucent colours by itself.
COLORREF blend(Rgb over, Rgb under, int alpha) {
    return RGB(mix(under.red, over.red, alpha, 255), mix(under.green, over.green, alpha, 255),
               mix(under.blue, over.blue, alpha, 255));
}

void fill(HDC dc, RECT area, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

HFONT arial(int pixels, bool italic) {
    // A negative height asks for the height of the characters rather than of the cell with its
    // internal leading. The caller deletes the font.
    return ::CreateFontW(-pixels, 0, 0, 0, FW_BOLD, italic ? TRUE : FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

void text(HDC dc, std::wstring_view shown, RECT area, COLORREF colour, UINT format) {
    ::SetTextColor(dc, colour);
    ::DrawTextW(dc, shown.data(), static_cast<int>(shown.size()), &area,
                format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

void drawBanner(HDC dc, int left, int top, std::string_view purpose) {
    const int saved = ::SaveDC(dc);
    ::SetViewportOrgEx(dc, left, top, nullptr);

    // The sky, one column at a time.
    for (int x = 0; x < kBannerWidth; ++x) {
        const Rgb sky = skyAt(x);
        fill(dc, {x, 0, x + 1, kBannerHeight}, RGB(sky.red, sky.green, sky.blue));
    }

    // A row of flash sectors along the bottom, every third one lit.
    for (int i = 0; i < 19; ++i) {
        // Sectors 12 wide with gaps of 4: the last, i = 18, runs from 478 to 490, level with the
        // right edge of the purpose text.
        const int x = 190 + i * 16;
        const COLORREF colour =
            i % 3 == 0 ? RGB(255, 255, 128) : blend(kSectorYellow, skyAt(x), 110);
        fill(dc, {x, 46, x + 12, 51}, colour);
    }

    ::SetBkMode(dc, TRANSPARENT);
    HFONT name = arial(40, true);
    HGDIOBJ before = ::SelectObject(dc, name);
    // The dark copy goes first, two pixels right and down, so that the white one leaves it showing
    // as a shadow.
    text(dc, L"KL720", {16, 2, 186, 56}, RGB(0, 0, 64), DT_LEFT);
    text(dc, L"KL720", {14, 0, 184, 54}, RGB(255, 255, 255), DT_LEFT);
    HFONT small = arial(16, false);
    ::SelectObject(dc, small);
    text(dc, wideText(purpose), {190, 6, 490, 42}, RGB(255, 255, 128), DT_RIGHT);
    ::SelectObject(dc, before);
    ::DeleteObject(name);
    ::DeleteObject(small);

    fill(dc, {184, 8, 185, 50}, blend({255, 255, 255}, skyAt(184), 160));
    ::RestoreDC(dc, saved);
}

void drawEmblem(HDC dc, int left, int top) {
    const int saved = ::SaveDC(dc);
    ::SetViewportOrgEx(dc, left, top, nullptr);

    // The instrument's case.
    HPEN edge = ::CreatePen(PS_SOLID, 2, RGB(0, 0, 96));
    HBRUSH body = ::CreateSolidBrush(RGB(176, 184, 200));
    ::SelectObject(dc, edge);
    ::SelectObject(dc, body);
    ::RoundRect(dc, 6, 6, 58, 44, 12, 12);

    // Its display, showing the model number.
    HPEN thin = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 64));
    HBRUSH screen = ::CreateSolidBrush(RGB(24, 48, 40));
    ::SelectObject(dc, thin);
    ::SelectObject(dc, screen);
    ::Rectangle(dc, 12, 12, 52, 28);
    ::SetBkMode(dc, TRANSPARENT);
    HFONT digits = arial(13, false);
    ::SelectObject(dc, digits);
    ::SetTextColor(dc, RGB(134, 255, 198));
    RECT display{12, 12, 52, 28};
    ::DrawTextW(dc, L"720", 3, &display, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // Three keys.
    HBRUSH key = ::CreateSolidBrush(RGB(0, 0, 128));
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::SelectObject(dc, key);
    // Circles 8 wide at 16, 28 and 40, centred on the case's middle at x = 32; NULL_PEN leaves out
    // their outline.
    for (int i = 0; i < 3; ++i) {
        ::Ellipse(dc, 16 + i * 12, 32, 24 + i * 12, 40);
    }

    // The cable from the printer socket, and its plug.
    LOGBRUSH cableColour{BS_SOLID, RGB(40, 40, 40), 0};
    HPEN cable =
        ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 3, &cableColour, 0, nullptr);
    ::SelectObject(dc, cable);
    // Start, two control points and end: the curve leaves the case's lower edge at (32, 44) and
    // ends at (50, 58), inside the plug, which is painted over it.
    const POINT curve[4] = {{32, 44}, {32, 54}, {48, 50}, {50, 58}};
    ::PolyBezier(dc, curve, 4);
    HBRUSH plug = ::CreateSolidBrush(RGB(128, 128, 255));
    RECT plugArea{45, 56, 56, 63};
    ::FillRect(dc, &plugArea, plug);

    ::RestoreDC(dc, saved);
    // Deleted after RestoreDC has put the former objects back: GDI does not delete a pen, brush or
    // font properly while a device context still has it selected.
    for (HGDIOBJ made :
         {static_cast<HGDIOBJ>(edge), static_cast<HGDIOBJ>(body), static_cast<HGDIOBJ>(thin),
          static_cast<HGDIOBJ>(screen), static_cast<HGDIOBJ>(digits), static_cast<HGDIOBJ>(key),
          static_cast<HGDIOBJ>(cable), static_cast<HGDIOBJ>(plug)}) {
        ::DeleteObject(made);
    }
}

}  // namespace kl720::form_win32
