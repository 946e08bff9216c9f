#include <algorithm>
#include <string>
#include <vector>

#include "form_win32/control_texts.h"
#include "form_win32/form_controls.h"
#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

namespace {

using form::Kind;

int itemCount(HWND selector) {
    const LRESULT count = ::SendMessageW(selector, CB_GETCOUNT, 0, 0);
    return count == CB_ERR ? 0 : static_cast<int>(count);
}

}  // namespace

void FormControls::showText(std::string_view name, std::string_view text, Sizing sizing) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    const std::wstring wide = wideText(text);
    if (shown->control->kind == Kind::Label && windowText(shown->handle) == wide) {
        // Nothing to measure, move or paint.
        return;
    }
    ::SetWindowTextW(shown->handle, wide.c_str());
    if (shown->control->kind == Kind::Label) {
        sizeLabel(*shown, sizing);
        if (shown->control->wordWrap) {
            // The form draws this one; a system label repaints itself when its text changes.
            ::InvalidateRect(shown->handle, nullptr, TRUE);
        }
    }
}

void FormControls::showBackground(std::string_view name, std::optional<Colour> background) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    if (shown->background == background) {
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
    const int clamped = std::clamp(percent, 0, 100);
    if (clamped == shown->percent && !windowText(shown->handle).empty()) {
        return;
    }
    shown->percent = clamped;
    ::SetWindowTextW(shown->handle, (std::to_wstring(shown->percent) + L"%").c_str());
    ::InvalidateRect(shown->handle, nullptr, FALSE);
}

void FormControls::setEnabled(std::string_view name, bool enabled) {
    if (Shown* shown = shownOf(name)) {
        enable(*shown, enabled);
    }
}

void FormControls::enable(Shown& shown, bool enabled) {
    HWND control = shown.handle;
    if ((::IsWindowEnabled(control) != FALSE) == enabled) {
        return;
    }
    if (!enabled && control == ::GetFocus()) {
        // A control disabled with the focus leaves the keyboard with no control at all: Tab and
        // Enter would do nothing until a click. The focus moves on to the next control that takes
        // it, and comes back once the run enables the control again, unless the operator has
        // moved it meanwhile.
        parkedFocus_ = control;
        HWND next = ::GetNextDlgTabItem(window_, control, FALSE);
        ::SetFocus(next != nullptr && next != control ? next : window_);
        focusStandIn_ = ::GetFocus();
    }
    ::EnableWindow(control, enabled ? TRUE : FALSE);
    if (enabled && control == parkedFocus_) {
        HWND now = ::GetFocus();
        if (now == focusStandIn_ || now == window_) {
            ::SetFocus(control);
        }
        parkedFocus_ = nullptr;
        focusStandIn_ = nullptr;
    }
}

HWND FormControls::focusTakerFrom(HWND wanted) const {
    if (wanted == nullptr || ::IsWindowEnabled(wanted) != FALSE) {
        return wanted;
    }
    HWND next = ::GetNextDlgTabItem(window_, wanted, FALSE);
    return next != wanted ? next : nullptr;
}

void FormControls::showCheck(std::string_view name, bool checked, bool enabled) {
    Shown* shown = shownOf(name);
    if (shown == nullptr) {
        return;
    }
    if (isDrawnCheck(*shown->control)) {
        shown->checked = checked;
        ::InvalidateRect(shown->handle, nullptr, FALSE);
    } else {
        // BM_SETCHECK notifies nobody: the program's tick is no operator's click.
        ::SendMessageW(shown->handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    enable(*shown, enabled);
}

bool FormControls::clickCheck(HWND from) {
    Shown* shown = shownOfHandle(from);
    if (shown == nullptr || !isDrawnCheck(*shown->control)) {
        return ::SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // A box the form draws keeps its tick itself; an automatic check box would have turned it.
    shown->checked = !shown->checked;
    ::InvalidateRect(from, nullptr, FALSE);
    return shown->checked;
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
            showText(name, change.text, Sizing::KeepWider);
            return;
        case What::Status:
            showText(name, change.text);
            showBackground(name, change.background);
            // A status is a phase the operator follows: its own paint, whatever the system label
            // did with its text.
            if (Shown* shown = shownOf(name)) {
                ::InvalidateRect(shown->handle, nullptr, TRUE);
            }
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

}  // namespace kl720::form_win32
