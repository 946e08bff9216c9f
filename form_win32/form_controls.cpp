/*
 * Keeps a record of each control in a form table and answers look-ups by name, identifier or
 * window handle. The constructor fills the records and both indexes before any control has a
 * window; build() later adds the handles and the menu's commands. The records point into the
 * table, which must therefore outlive this object.
 */
#include "form_win32/form_controls.h"

#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

namespace {

using form::Kind;

// The controls' identifiers, clear of IDOK and IDCANCEL, which the dialog manager sends for Enter
// and Escape.
constexpr int kFirstControlId = 0x1000;

}  // namespace

bool isDrawnCheck(const form::Control& control) {
    return control.kind == Kind::CheckBox && control.text.empty();
}

FormControls::FormControls(HWND window, const form::FormTable& table)
    : window_(window), table_(table) {
    int id = kFirstControlId;
    for (const form::Control& control : table_.controls) {
        // The indexes hold addresses of deque elements, which stay valid as more are appended. A
        // duplicate name would keep its first record, as emplace does not replace.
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

FormControls::~FormControls() {
    if (measuring_ != nullptr) {
        ::DeleteDC(measuring_);
    }
}

// Unlike the const overload, this one also hides a control whose window has not been made, so a
// non-null result has a handle to send messages to.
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
    // Identifiers are unique within this form only, so a foreign window with the same number is
    // ruled out by comparing handles.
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
    // Identifiers start at 0x1000, so 0 can stand for none.
    return shown != nullptr ? shown->id : 0;
}

int FormControls::pushButtonIdOf(HWND focus) const {
    for (const Shown& shown : shown_) {
        if (shown.control->kind == Kind::Button && shown.handle == focus) {
            return shown.id;
        }
    }
    return 0;
}

int FormControls::defaultButtonId() const {
    for (const Shown& shown : shown_) {
        if (shown.control->kind == Kind::Button && shown.control->defaultButton) {
            return shown.id;
        }
    }
    return 0;
}

}  // namespace kl720::form_win32
