/*
 * Paints the controls whose look the form decides itself. One window class serves the fully drawn
 * kinds: its procedure finds the control's Shown record in the window's user data, and paintDrawn
 * picks the painter by kind. For system controls, FormControls::handleMessage answers the colour,
 * measure and draw requests that Windows sends to a parent, and returns nullopt for those it
 * leaves to its caller. A drawn control that is itself a parent forwards such requests to the
 * form's window. The Shown records are shared by both halves and by the methods that change a
 * control's state.
 */
#include "form_win32/control_painting.h"

#include <algorithm>
#include <string>

#include "form_win32/control_texts.h"
#include "form_win32/form_controls.h"
#include "form_win32/form_pictures.h"
#include "form_win32/wrapped_lines.h"

namespace kl720::form_win32 {

namespace {

using form::Kind;

// A selector's frame takes three pixels above and below the field it draws.
constexpr int kSelectorFrame = 6;
// The side of the square a check box shows.
constexpr int kCheckSide = 13;

void fillRect(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

void paintGauge(const FormControls::Shown& shown, HDC dc, RECT whole, HFONT font) {
    // A single black border, a white ground, the bar in light yellow, and the percentage in the
    // middle in black whatever the bar covers.
    fillRect(dc, whole, RGB(255, 255, 255));
    // One pixel in from each side, so the bar never covers the border.
    RECT inside{whole.left + 1, whole.top + 1, whole.right - 1, whole.bottom - 1};
    RECT bar = inside;
    // Multiplied before dividing, since percent / 100 in whole numbers is 0 for anything below
    // 100. An inside width of 200 at 37 percent gives a bar of 74 pixels.
    bar.right = inside.left + (inside.right - inside.left) * shown.percent / 100;
    fillRect(dc, bar, gdiColour(kLightYellow));
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(dc, &whole, black);
    ::DeleteObject(black);
    // showPercent sets this window text together with shown.percent, so the figure and the bar
    // agree.
    const std::wstring text = windowText(shown.handle);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // The previous font is selected again afterwards, because a font should not be deleted while a
    // DC still holds it.
    HGDIOBJ before = ::SelectObject(dc, font);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, before);
}

void paintShape(const form::Control& control, HDC dc, RECT whole) {
    fillRect(dc, whole, gdiColour(control.background.value_or(kButtonFace)));
    HBRUSH outline = ::CreateSolidBrush(gdiColour(control.outline));
    ::FrameRect(dc, &whole, outline);
    ::DeleteObject(outline);
}

void paintWrappedLabel(const FormControls::Shown& shown, HDC dc, RECT whole, HFONT font) {
    const form::Control& control = *shown.control;
    fillRect(dc, whole, gdiColour(control.background.value_or(kButtonFace)));
    // Has to come before the measuring below: GetTextMetricsW reports on the font the DC holds at
    // that moment.
    HGDIOBJ before = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, gdiColour(control.textColour));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    int top = 0;
    for (const std::wstring& line : wrappedLines(dc, windowText(shown.handle), whole.right)) {
        // Rows are stacked by the font's height: at 16 pixels they start at 0, 16, 32 and so on.
        // Whatever passes the bottom of the control is clipped.
        RECT row{0, top, whole.right, top + metrics.tmHeight};
        ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &row,
                    DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        top += metrics.tmHeight;
    }
    ::SelectObject(dc, before);
}

void paintDrawn(const FormControls::Shown& shown, HDC dc, HFONT font,
                const form::FormTable& table) {
    RECT whole{};
    ::GetClientRect(shown.handle, &whole);
    const form::Control& control = *shown.control;
    switch (control.kind) {
        case Kind::Label:
            paintWrappedLabel(shown, dc, whole, font);
            return;
        case Kind::Gauge:
            paintGauge(shown, dc, whole, font);
            return;
        case Kind::Shape:
            paintShape(control, dc, whole);
            return;
        case Kind::Panel:
            fillRect(dc, whole, ::GetSysColor(COLOR_BTNFACE));
            ::DrawEdge(dc, &whole, BDR_RAISEDINNER, BF_RECT);
            return;
        case Kind::GroupBox:
            fillRect(dc, whole, ::GetSysColor(COLOR_BTNFACE));
            ::DrawEdge(dc, &whole, EDGE_ETCHED, BF_RECT);
            return;
        case Kind::Picture:
            drawBanner(dc, 0, 0, table.bannerText);
            return;
        case Kind::PictureButton:
            fillRect(dc, whole, ::GetSysColor(COLOR_BTNFACE));
            // Centres the emblem. In a button smaller than the emblem the offsets turn negative,
            // and opposite edges are cut about equally.
            drawEmblem(dc, (whole.right - kEmblemSize) / 2, (whole.bottom - kEmblemSize) / 2);
            return;
        default:
            return;
    }
}

LRESULT CALLBACK drawnControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The creation parameter is the control's Shown record. Only the pointer is stored, so the
    // record must stay at its address for as long as the window handles messages.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* shown =
        reinterpret_cast<FormControls::Shown*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    // Until a record is stored there is nothing to paint from, so the message gets the default
    // treatment.
    if (shown == nullptr) {
        return ::DefWindowProcW(handle, message, wParam, lParam);
    }
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            // The controls inside a panel speak to the panel; the form's window answers them.
            return ::SendMessageW(shown->form->window(), message, wParam, lParam);
        case WM_NCHITTEST:
            if (shown->control->kind == Kind::Shape) {
                // The legend's squares let the clicks through to what lies beneath.
                return HTTRANSPARENT;
            }
            break;
        case WM_ERASEBKGND:
            // Claims the ground as erased, so that no separate fill comes before WM_PAINT and
            // makes the control flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            // BeginPaint also marks the area as painted; without it Windows would go on sending
            // WM_PAINT.
            HDC dc = ::BeginPaint(handle, &paint);
            auto font = reinterpret_cast<HFONT>(::SendMessageW(handle, WM_GETFONT, 0, 0));
            paintDrawn(*shown, dc, font, shown->form->table());
            ::EndPaint(handle, &paint);
            return 0;
        }
        // DefWindowProcW keeps no font for a class like this one, so the handle is kept as a
        // window property. WM_PAINT reads it back through WM_GETFONT.
        case WM_SETFONT:
            ::SetPropW(handle, L"KL720Font", reinterpret_cast<HANDLE>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(::GetPropW(handle, L"KL720Font"));
        // A window's properties must be removed before it is gone, and this is its last message.
        // Only the property goes; the font itself is not deleted here.
        case WM_NCDESTROY:
            ::RemovePropW(handle, L"KL720Font");
            break;
        default:
            break;
    }
    return ::DefWindowProcW(handle, message, wParam, lParam);
}

}  // namespace

// Must run before the first control of this class is created, since creating a window of an
// unregistered class fails. The class gets no background brush, in keeping with the procedure's
// answer to WM_ERASEBKGND.
void registerDrawnControls(HINSTANCE instance) {
    WNDCLASSEXW drawn{};
    drawn.cbSize = sizeof(drawn);
    drawn.lpfnWndProc = drawnControlProcedure;
    drawn.hInstance = instance;
    drawn.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    drawn.lpszClassName = kDrawnControlClass;
    ::RegisterClassExW(&drawn);  // fails harmlessly when registered already
}

std::optional<LRESULT> FormControls::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // For these messages wParam is the control's DC and lParam its window.
            return colour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlType == ODT_COMBOBOX) {
                drawSelector(*item);
                return TRUE;
            }
            if (item->CtlType == ODT_BUTTON) {
                drawCheck(*item);
                return TRUE;
            }
            return std::nullopt;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_COMBOBOX) {
                return std::nullopt;
            }
            measureSelector(*item);
            return TRUE;
        }
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> FormControls::colour(HDC dc, HWND control) {
    const Shown* shown = shownOfHandle(control);
    if (shown == nullptr) {
        return std::nullopt;
    }
    // A label with a background of its own shows it; every other control shows its parent's,
    // which on these forms is always the button face.
    const Colour ground = shown->background.value_or(kButtonFace);
    ::SetTextColor(dc, gdiColour(shown->control->textColour));
    ::SetBkColor(dc, gdiColour(ground));
    ::SetBkMode(dc, TRANSPARENT);
    // Windows fills the control's ground with the returned brush and does not delete it. It
    // therefore comes from stock_ instead of being created for each message, which would leak.
    return reinterpret_cast<LRESULT>(stock_.brush(ground));
}

// Looks the control up by identifier, as the structure carries no window handle. An item of -1
// asks for the field itself: a table height of 24 gives a field of 18 and list rows of 16. Neither
// goes below 8, and an unknown control is measured as if it were 24 high.
void FormControls::measureSelector(MEASUREITEMSTRUCT& item) {
    const Shown* shown = shownOfId(static_cast<int>(item.CtlID));
    const int fieldHeight = shown != nullptr ? shown->control->place.height : 24;
    // The field fills the table's height; the list's rows are a little lower.
    item.itemHeight = static_cast<UINT>(std::max(item.itemID == static_cast<UINT>(-1)
                                                     ? fieldHeight - kSelectorFrame
                                                     : fieldHeight - kSelectorFrame - 2,
                                                 8));
}

void FormControls::drawSelector(const DRAWITEMSTRUCT& item) {
    Shown* shown = shownOfId(static_cast<int>(item.CtlID));
    if (shown == nullptr) {
        return;
    }
    // An item of -1 means that nothing is selected. The field then shows the text kept by
    // showInSelector or fillSelector.
    const bool itemless = item.itemID == static_cast<UINT>(-1);
    const std::wstring text =
        itemless ? shown->itemlessText : itemText(shown->handle, static_cast<int>(item.itemID));
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // Disabled wins over selected, so a greyed selector is never highlighted.
    const bool selected = (item.itemState & ODS_SELECTED) != 0 && !disabled;
    ::FillRect(item.hDC, &item.rcItem,
               ::GetSysColorBrush(disabled   ? COLOR_BTNFACE
                                  : selected ? COLOR_HIGHLIGHT
                                             : COLOR_WINDOW));
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(disabled   ? COLOR_GRAYTEXT
                                           : selected ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_WINDOWTEXT));
    HGDIOBJ before = ::SelectObject(item.hDC, stock_.font(shown->control->font));
    // The text starts a pixel inside the field, so that "115200" fits the narrow line selectors.
    RECT area = item.rcItem;
    area.left += 1;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(item.hDC, before);
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::DrawFocusRect(item.hDC, &item.rcItem);
    }
}

void FormControls::drawCheck(const DRAWITEMSTRUCT& item) {
    const Shown* shown = shownOfId(static_cast<int>(item.CtlID));
    if (shown == nullptr) {
        return;
    }
    // The whole control is painted at every call, whatever changed, so that the focus mark that
    // DrawFocusRect inverts is drawn on a fresh ground and never twice.
    const RECT whole = item.rcItem;
    fillRect(item.hDC, whole, gdiColour(kButtonFace));
    const int width = whole.right - whole.left;
    const int height = whole.bottom - whole.top;
    // The square shrinks in a small control to keep a pixel free on each side. In 40 by 12 the
    // side is 10, placed 15 from the left and 1 from the top.
    const int side = std::min({kCheckSide, width - 2, height - 2});
    RECT box{whole.left + (width - side) / 2, whole.top + (height - side) / 2, 0, 0};
    box.right = box.left + side;
    box.bottom = box.top + side;
    UINT state = DFCS_BUTTONCHECK;
    // An owner-drawn button keeps no tick of its own, so it is read from the record that showCheck
    // sets and clickCheck turns.
    state |= shown->checked ? DFCS_CHECKED : 0u;
    state |= (item.itemState & ODS_DISABLED) != 0 ? DFCS_INACTIVE : 0u;
    // ODS_SELECTED here means that the button is held down, not that it is ticked.
    state |= (item.itemState & ODS_SELECTED) != 0 ? DFCS_PUSHED : 0u;
    ::DrawFrameControl(item.hDC, &box, DFC_BUTTON, state);
    // ODS_NOFOCUSRECT is set while the desktop hides focus marks, as it may until the keyboard is
    // used.
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        ::DrawFocusRect(item.hDC, &whole);
    }
}

}  // namespace kl720::form_win32
