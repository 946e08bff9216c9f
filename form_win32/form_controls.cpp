#include "form_win32/form_controls.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "form_win32/form_pictures.h"
#include "form_win32/text_conversion.h"
#include "form_win32/wrapped_lines.h"

namespace kl720::form_win32 {

namespace {

using form::Kind;

// Identifiers clear of IDOK and IDCANCEL, which the dialog manager sends for Enter and Escape.
constexpr int kFirstControlId = 0x1000;
constexpr int kFirstMenuId = 0x2000;
// Room below a selector's field for its list when it drops down.
constexpr int kDroppedListHeight = 200;
// A selector's frame takes three pixels above and below the field it draws.
constexpr int kSelectorFrame = 6;

bool isContainer(Kind kind) {
    return kind == Kind::Panel || kind == Kind::GroupBox;
}

// A label that wraps its text is drawn by the form, which breaks its lines as the form's own
// renderer does: the blanks at a line's end hang past the right edge, so that a run of blanks
// pushes the next word onto the next line (the static control counts them and breaks earlier).
bool wrapsItsText(const form::Control& control) {
    return control.kind == Kind::Label && control.wordWrap;
}

bool isDrawn(const form::Control& control) {
    if (wrapsItsText(control)) {
        return true;
    }
    switch (control.kind) {
        case Kind::Gauge:
        case Kind::PictureButton:
        case Kind::Picture:
        case Kind::GroupBox:
        case Kind::Panel:
        case Kind::Shape:
            return true;
        default:
            return false;
    }
}

std::wstring windowText(HWND handle) {
    const int length = ::GetWindowTextLengthW(handle);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(handle, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

std::wstring itemText(HWND selector, int item) {
    const LRESULT length = ::SendMessageW(selector, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length == CB_ERR || length < 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(selector, CB_GETLBTEXT, static_cast<WPARAM>(item),
                                          reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

int itemCount(HWND selector) {
    const LRESULT count = ::SendMessageW(selector, CB_GETCOUNT, 0, 0);
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

// The field's frame is the system's own, a pixel more or less from one system to another: the
// field's height is set to what makes the whole selector the table's height.
void fitSelectorField(HWND selector, int height) {
    LRESULT field = ::SendMessageW(selector, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // A few steps: a system may read back the field's height with a padding of its own, so the
    // height asked for is corrected by what the whole selector came to.
    for (int step = 0; step < 4 && field != CB_ERR; ++step) {
        RECT closed{};
        ::GetWindowRect(selector, &closed);
        const int missing = height - (closed.bottom - closed.top);
        if (missing == 0 || field + missing <= 0) {
            return;
        }
        field += missing;
        ::SendMessageW(selector, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

// How far the last character's ink may reach past its advance: by its negative right side
// bearing where the face gives one, and by one column at least, which a smoothed glyph's edge
// can take ("bootstra.h86" lost the edge of its "6" in a label as wide as the advances alone).
int inkPastLastAdvance(HDC dc, wchar_t last) {
    ABC widths{};
    if (::GetCharABCWidthsW(dc, last, last, &widths) && widths.abcC < -1) {
        return -widths.abcC;
    }
    return 1;
}

void fillRect(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

void paintGauge(const FormControls::Shown& shown, HDC dc, RECT whole, HFONT font) {
    // A single black border, a white ground, the bar in light yellow, and the percentage in the
    // middle in black whatever the bar covers.
    fillRect(dc, whole, RGB(255, 255, 255));
    RECT inside{whole.left + 1, whole.top + 1, whole.right - 1, whole.bottom - 1};
    RECT bar = inside;
    bar.right = inside.left + (inside.right - inside.left) * shown.percent / 100;
    fillRect(dc, bar, gdiColour(kLightYellow));
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(dc, &whole, black);
    ::DeleteObject(black);
    const std::wstring text = windowText(shown.handle);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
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
    HGDIOBJ before = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, gdiColour(control.textColour));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    int top = 0;
    for (const std::wstring& line : wrappedLines(dc, windowText(shown.handle), whole.right)) {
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
            drawEmblem(dc, (whole.right - kEmblemSize) / 2, (whole.bottom - kEmblemSize) / 2);
            return;
        default:
            return;
    }
}

LRESULT CALLBACK drawnControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* shown =
        reinterpret_cast<FormControls::Shown*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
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
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = ::BeginPaint(handle, &paint);
            auto font = reinterpret_cast<HFONT>(::SendMessageW(handle, WM_GETFONT, 0, 0));
            paintDrawn(*shown, dc, font, shown->form->table());
            ::EndPaint(handle, &paint);
            return 0;
        }
        case WM_SETFONT:
            ::SetPropW(handle, L"KL720Font", reinterpret_cast<HANDLE>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(::GetPropW(handle, L"KL720Font"));
        case WM_NCDESTROY:
            ::RemovePropW(handle, L"KL720Font");
            break;
        default:
            break;
    }
    return ::DefWindowProcW(handle, message, wParam, lParam);
}

}  // namespace

void registerDrawnControls(HINSTANCE instance) {
    WNDCLASSEXW drawn{};
    drawn.cbSize = sizeof(drawn);
    drawn.lpfnWndProc = drawnControlProcedure;
    drawn.hInstance = instance;
    drawn.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    drawn.lpszClassName = kDrawnControlClass;
    ::RegisterClassExW(&drawn);  // fails harmlessly when registered already
}

FormControls::FormControls(HWND window, const form::FormTable& table)
    : window_(window), table_(table) {
    int id = kFirstControlId;
    for (const form::Control& control : table_.controls) {
        Shown& shown = shown_.emplace_back();
        shown.control = &control;
        shown.form = this;
        shown.id = id++;
        shown.background = control.kind == Kind::Label ? control.background : std::nullopt;
        shown.itemlessText = wideText(control.text);
        byName_.emplace(control.name, &shown);
        byId_.emplace(shown.id, &shown);
    }
}

void FormControls::build() {
    registerDrawnControls(reinterpret_cast<HINSTANCE>(::GetModuleHandleW(nullptr)));
    for (Shown& shown : shown_) {
        create(shown);
    }
    stackInFocusOrder();
    buildMenu();
    for (const Shown& shown : shown_) {
        const Kind kind = shown.control->kind;
        if (shown.handle != nullptr && (kind == Kind::Selector || kind == Kind::LineSelector)) {
            fitSelectorField(shown.handle, shown.control->place.height);
        }
    }
}

HWND FormControls::parentOf(const form::Control& control) const {
    if (control.parent.empty()) {
        return window_;
    }
    const Shown* parent = shownOf(control.parent);
    return parent != nullptr && parent->handle != nullptr ? parent->handle : window_;
}

void FormControls::create(Shown& shown) {
    const form::Control& control = *shown.control;
    const bool inFocusOrder = std::find(table_.focusOrder.begin(), table_.focusOrder.end(),
                                        control.name) != table_.focusOrder.end();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (inFocusOrder ? WS_TABSTOP : 0u);
    if (control.kind != Kind::HiddenEdit) {
        style |= WS_VISIBLE;
    }
    DWORD extended = 0;
    const wchar_t* className = kDrawnControlClass;
    std::wstring text = wideText(control.text);
    int height = control.place.height;
    switch (control.kind) {
        case Kind::Label:
            if (wrapsItsText(control)) {
                break;
            }
            className = L"STATIC";
            style |= SS_NOPREFIX;
            if (control.align == form::Align::Right) {
                style |= SS_RIGHT;
            } else if (control.align == form::Align::Centre) {
                style |= SS_CENTER;
            } else {
                style |= control.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
            }
            break;
        case Kind::CheckBox:
            className = L"BUTTON";
            style |= BS_AUTOCHECKBOX;
            break;
        case Kind::Selector:
        case Kind::LineSelector:
            // Drawn by the form, so that a selector without an item shows its own text.
            className = L"COMBOBOX";
            style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;
            height += kDroppedListHeight;
            text.clear();
            break;
        case Kind::Button:
            className = L"BUTTON";
            style |= control.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        case Kind::HiddenEdit:
            className = L"EDIT";
            style |= ES_AUTOHSCROLL;
            break;
        default:
            if (isContainer(control.kind)) {
                style |= WS_CLIPCHILDREN;
                // The dialog manager's Tab goes into the panels' controls.
                extended |= WS_EX_CONTROLPARENT;
            }
            text.clear();
            break;
    }
    shown.handle =
        ::CreateWindowExW(extended, className, text.c_str(), style, control.place.left,
                          control.place.top, control.place.width, height, parentOf(control),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(shown.id)),
                          reinterpret_cast<HINSTANCE>(::GetModuleHandleW(nullptr)),
                          isDrawn(control) ? &shown : nullptr);
    if (shown.handle == nullptr) {
        return;
    }
    ::SendMessageW(shown.handle, WM_SETFONT, reinterpret_cast<WPARAM>(stock_.font(control.font)),
                   FALSE);
    if (control.kind == Kind::Selector || control.kind == Kind::LineSelector) {
        for (const std::string& item : control.items) {
            const std::wstring wide = wideText(item);
            ::SendMessageW(shown.handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        }
        ::SendMessageW(shown.handle, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    if (control.kind == Kind::Gauge) {
        showPercent(control.name, 0);
    }
    if (control.kind == Kind::Label) {
        sizeLabel(shown);
    }
}

void FormControls::stackInFocusOrder() {
    // The dialog manager's Tab follows the stacking of the controls, first the topmost. Those
    // in the focus order go on top in that order (a panel where its first control goes), the
    // others below them, each above the ones the table gives before it. Where the form's
    // controls overlap, the one on top takes the focus or is a later one of the table.
    std::map<std::string, int, std::less<>> rank;
    for (std::size_t i = 0; i < table_.focusOrder.size(); ++i) {
        const int position = static_cast<int>(i);
        std::string name = table_.focusOrder[i];
        while (!name.empty()) {
            auto [place, added] = rank.emplace(name, position);
            if (!added) {
                place->second = std::min(place->second, position);
            }
            const form::Control* control = form::find(table_, name);
            name = control != nullptr ? control->parent : std::string();
        }
    }
    std::map<std::string, std::vector<std::pair<std::pair<int, int>, HWND>>> siblings;
    int index = 0;
    for (const Shown& shown : shown_) {
        const auto ranked = rank.find(shown.control->name);
        const int order = ranked != rank.end() ? ranked->second : INT_MAX;
        siblings[shown.control->parent].push_back({{order, -index}, shown.handle});
        ++index;
    }
    for (auto& [parent, children] : siblings) {
        std::sort(children.begin(), children.end());
        HWND above = HWND_TOP;
        for (const auto& [key, handle] : children) {
            if (handle == nullptr) {
                continue;
            }
            ::SetWindowPos(handle, above, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            above = handle;
        }
    }
}

void FormControls::buildMenu() {
    if (table_.menu.empty()) {
        return;
    }
    HMENU bar = ::CreateMenu();
    HMENU commands = ::CreatePopupMenu();
    int id = kFirstMenuId;
    for (const form::MenuCommand& command : table_.menu) {
        ::AppendMenuW(commands, MF_STRING, static_cast<UINT_PTR>(id),
                      wideText(command.text).c_str());
        menuById_.emplace(id++, &command);
    }
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(commands),
                  wideText(table_.menuTitle).c_str());
    ::SetMenu(window_, bar);
}

void FormControls::sizeLabel(Shown& shown) {
    const form::Control& control = *shown.control;
    if (control.anchor == form::Anchor::FixedSize) {
        ::SetWindowPos(shown.handle, nullptr, control.place.left, control.place.top,
                       control.place.width, control.place.height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const std::wstring text = windowText(shown.handle);
    HDC dc = ::GetDC(shown.handle);
    HGDIOBJ before = ::SelectObject(dc, stock_.font(control.font));
    RECT needed{0, 0, 0, 0};
    if (text.empty()) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        needed.bottom = metrics.tmHeight;
    } else {
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                    DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    }
    const int overhang = text.empty() ? 0 : inkPastLastAdvance(dc, text.back());
    ::SelectObject(dc, before);
    ::ReleaseDC(shown.handle, dc);
    const int width = needed.right - needed.left + overhang;
    const int left =
        control.anchor == form::Anchor::Right ? control.place.left - width : control.place.left;
    ::SetWindowPos(shown.handle, nullptr, left, control.place.top, width,
                   needed.bottom - needed.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

FormControls::Shown* FormControls::shownOf(std::string_view name) {
    const auto found = byName_.find(name);
    return found != byName_.end() && found->second->handle != nullptr ? found->second : nullptr;
}

const FormControls::Shown* FormControls::shownOf(std::string_view name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() ? found->second : nullptr;
}

FormControls::Shown* FormControls::shownOfId(int id) {
    const auto found = byId_.find(id);
    return found != byId_.end() ? found->second : nullptr;
}

FormControls::Shown* FormControls::shownOfHandle(HWND handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Shown* shown = shownOfId(::GetDlgCtrlID(handle));
    return shown != nullptr && shown->handle == handle ? shown : nullptr;
}

HWND FormControls::handle(std::string_view name) const {
    const Shown* shown = shownOf(name);
    return shown != nullptr ? shown->handle : nullptr;
}

const form::Control* FormControls::controlOfId(int id) const {
    const auto found = byId_.find(id);
    return found != byId_.end() ? found->second->control : nullptr;
}

const form::MenuCommand* FormControls::menuCommandOfId(int id) const {
    const auto found = menuById_.find(id);
    return found != menuById_.end() ? found->second : nullptr;
}

int FormControls::idOf(std::string_view name) const {
    const Shown* shown = shownOf(name);
    return shown != nullptr ? shown->id : 0;
}

int FormControls::defaultButtonId() const {
    for (const Shown& shown : shown_) {
        if (shown.control->kind == Kind::Button && shown.control->defaultButton) {
            return shown.id;
        }
    }
    return 0;
}

void FormControls::showText(std::string_view name, std::string_view text) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    ::SetWindowTextW(shown->handle, wideText(text).c_str());
    if (shown->control->kind == Kind::Label) {
        sizeLabel(*shown);
        ::InvalidateRect(shown->handle, nullptr, TRUE);
    }
}

void FormControls::showBackground(std::string_view name, std::optional<Colour> background) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    shown->background = background;
    ::InvalidateRect(shown->handle, nullptr, TRUE);
}

void FormControls::showPercent(std::string_view name, int percent) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    shown->percent = std::clamp(percent, 0, 100);
    ::SetWindowTextW(shown->handle, (std::to_wstring(shown->percent) + L"%").c_str());
    ::InvalidateRect(shown->handle, nullptr, FALSE);
}

void FormControls::setEnabled(std::string_view name, bool enabled) {
    if (Shown* shown = shownOf(name)) {
        ::EnableWindow(shown->handle, enabled ? TRUE : FALSE);
    }
}

void FormControls::showCheck(std::string_view name, bool checked, bool enabled) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    // BM_SETCHECK notifies nobody: the program's tick is no operator's click.
    ::SendMessageW(shown->handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    ::EnableWindow(shown->handle, enabled ? TRUE : FALSE);
}

void FormControls::fillSelector(std::string_view name, const std::vector<std::string>& items) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    // What the selector showed stays shown, now as its text without an item.
    shown->itemlessText = wideText(selectorText(name));
    ::SendMessageW(shown->handle, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        const std::wstring wide = wideText(item);
        ::SendMessageW(shown->handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    ::SendMessageW(shown->handle, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::InvalidateRect(shown->handle, nullptr, TRUE);
}

void FormControls::showInSelector(std::string_view name, std::string_view text, int item) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    if (item < 0 || item >= itemCount(shown->handle)) {
        shown->itemlessText = wideText(text);
        item = -1;
    }
    // CB_SETCURSEL notifies nobody: the program's selection is no operator's pick.
    ::SendMessageW(shown->handle, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::InvalidateRect(shown->handle, nullptr, TRUE);
}

std::string FormControls::selectorText(std::string_view name) const {
    const Shown* shown = shownOf(name);
    if (shown == nullptr || shown->handle == nullptr) {
        return {};
    }
    const LRESULT item = ::SendMessageW(shown->handle, CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) {
        return utf8Text(shown->itemlessText);
    }
    return utf8Text(itemText(shown->handle, static_cast<int>(item)));
}

void FormControls::apply(std::string_view name, const form::ControlChange& change) {
    using What = form::ControlChange::What;
    switch (change.what) {
        case What::Text:
            showText(name, change.text);
            return;
        case What::Status:
            showText(name, change.text);
            showBackground(name, change.background);
            return;
        case What::Background:
            showBackground(name, change.background);
            return;
        case What::Percent:
            showPercent(name, change.value);
            return;
        case What::Enabled:
            setEnabled(name, change.value != 0);
            return;
    }
}

std::optional<LRESULT> FormControls::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return colour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_COMBOBOX) {
                return std::nullopt;
            }
            drawSelector(*item);
            return TRUE;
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
    return reinterpret_cast<LRESULT>(stock_.brush(ground));
}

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
    const bool itemless = item.itemID == static_cast<UINT>(-1);
    const std::wstring text =
        itemless ? shown->itemlessText : itemText(shown->handle, static_cast<int>(item.itemID));
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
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

}  // namespace kl720::form_win32
