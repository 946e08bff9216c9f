#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "form_win32/control_painting.h"
#include "form_win32/control_texts.h"
#include "form_win32/form_controls.h"
#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

namespace {

using form::Kind;

// The menu's identifiers, clear of the controls'.
constexpr int kFirstMenuId = 0x2000;
// Room below a selector's field for its list when it drops down.
constexpr int kDroppedListHeight = 200;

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

bool isInFocusOrder(const form::FormTable& table, const std::string& name) {
    return std::find(table.focusOrder.begin(), table.focusOrder.end(), name) !=
           table.focusOrder.end();
}

DWORD labelStyle(const form::Control& control) {
    DWORD style = SS_NOPREFIX;
    if (control.align == form::Align::Right) {
        style |= SS_RIGHT;
    } else if (control.align == form::Align::Centre) {
        style |= SS_CENTER;
    } else {
        style |= control.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
    }
    return style;
}

// What CreateWindowExW is given for one control of the table.
struct WindowRecipe {
    const wchar_t* className = kDrawnControlClass;
    DWORD style = 0;
    DWORD extended = 0;
    std::wstring text;
    int height = 0;
};

WindowRecipe recipeOf(const form::Control& control, bool inFocusOrder) {
    WindowRecipe recipe;
    recipe.style = WS_CHILD | WS_CLIPSIBLINGS | (inFocusOrder ? WS_TABSTOP : 0u);
    if (control.kind != Kind::HiddenEdit) {
        recipe.style |= WS_VISIBLE;
    }
    recipe.text = wideText(control.text);
    recipe.height = control.place.height;
    switch (control.kind) {
        case Kind::Label:
            if (wrapsItsText(control)) {
                break;
            }
            recipe.className = L"STATIC";
            recipe.style |= labelStyle(control);
            break;
        case Kind::CheckBox:
            recipe.className = L"BUTTON";
            recipe.style |= isDrawnCheck(control) ? BS_OWNERDRAW : BS_AUTOCHECKBOX;
            break;
        case Kind::Selector:
        case Kind::LineSelector:
            // Drawn by the form, so that a selector without an item shows its own text.
            recipe.className = L"COMBOBOX";
            recipe.style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;
            recipe.height += kDroppedListHeight;
            recipe.text.clear();
            break;
        case Kind::Button:
            recipe.className = L"BUTTON";
            recipe.style |= control.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        case Kind::HiddenEdit:
            recipe.className = L"EDIT";
            recipe.style |= ES_AUTOHSCROLL;
            break;
        default:
            if (isContainer(control.kind)) {
                recipe.style |= WS_CLIPCHILDREN;
                // The dialog manager's Tab goes into the panels' controls.
                recipe.extended |= WS_EX_CONTROLPARENT;
            }
            recipe.text.clear();
            break;
    }
    return recipe;
}

}  // namespace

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
    const WindowRecipe recipe = recipeOf(control, isInFocusOrder(table_, control.name));
    shown.handle = ::CreateWindowExW(recipe.extended, recipe.className, recipe.text.c_str(),
                                     recipe.style, control.place.left, control.place.top,
                                     control.place.width, recipe.height, parentOf(control),
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(shown.id)),
                                     reinterpret_cast<HINSTANCE>(::GetModuleHandleW(nullptr)),
                                     isDrawn(control) ? &shown : nullptr);
    if (shown.handle == nullptr) {
        return;
    }
    fillNewControl(shown);
}

void FormControls::fillNewControl(Shown& shown) {
    const form::Control& control = *shown.control;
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

void FormControls::sizeLabel(Shown& shown, Sizing sizing) {
    const form::Control& control = *shown.control;
    if (control.anchor == form::Anchor::FixedSize) {
        placeLabel(shown,
                   {control.place.left, control.place.top, control.place.left + control.place.width,
                    control.place.top + control.place.height},
                   sizing);
        return;
    }
    const std::wstring text = windowText(shown.handle);
    HDC dc = measuring_ != nullptr ? measuring_ : ::GetDC(shown.handle);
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
    if (dc != measuring_) {
        ::ReleaseDC(shown.handle, dc);
    }
    const int width = needed.right - needed.left + overhang;
    const int left =
        control.anchor == form::Anchor::Right ? control.place.left - width : control.place.left;
    placeLabel(
        shown,
        {left, control.place.top, left + width, control.place.top + needed.bottom - needed.top},
        sizing);
}

void FormControls::placeLabel(Shown& shown, const RECT& place, Sizing sizing) {
    if (::EqualRect(&shown.placed, &place) != FALSE) {
        return;
    }
    RECT within{};
    if (sizing == Sizing::KeepWider && !shown.background &&
        ::IntersectRect(&within, &shown.placed, &place) != FALSE &&
        ::EqualRect(&within, &place) != FALSE) {
        // The next address of a run is often a little narrower than the last: the rest of the
        // label shows the form's ground, where moving a window at each frame would cost the
        // system more than all the frame's painting.
        return;
    }
    shown.placed = place;
    ::SetWindowPos(shown.handle, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kl720::form_win32
