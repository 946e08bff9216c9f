#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/form_table.h"
#include "form/window_thread.h"
#include "form_win32/gdi_stock.h"

namespace kl720::form_win32 {

// Every control of one form table made as a Win32 child window of the form's window, and the
// form's menu on it. Controls are found by the name the table gives them. The form's window
// hands the messages of its controls to `handleMessage`; the panels and the group box hand
// theirs up to the form's window themselves.
class FormControls {
  public:
    FormControls(HWND window, const form::FormTable& table);
    ~FormControls();
    FormControls(const FormControls&) = delete;
    FormControls& operator=(const FormControls&) = delete;

    // Makes the controls and the menu. Apart from the constructor, as the controls ask the form's
    // window about themselves while they are being made.
    void build();

    const form::FormTable& table() const { return table_; }
    HWND window() const { return window_; }
    // The control's window, or nullptr when the table has no such control.
    HWND handle(std::string_view name) const;
    // What a WM_COMMAND identifier stands for: a control, a command of the menu, or nothing.
    const form::Control* controlOfId(int id) const;
    const form::MenuCommand* menuCommandOfId(int id) const;
    int idOf(std::string_view name) const;
    // The default button's identifier, or 0.
    int defaultButtonId() const;
    // The id of the push button `focus` is, or 0 when it is no push button of the form.
    int pushButtonIdOf(HWND focus) const;

    // How a label takes a new text: sized to it, or, for a text a run shows at each frame, kept
    // at its size when the text is narrower and the label is on the form's own ground.
    enum class Sizing { Exact, KeepWider };
    // A label's text, the label sized to it; the hidden field's text; a button's caption.
    void showText(std::string_view name, std::string_view text, Sizing sizing = Sizing::Exact);
    // A label's own background; none shows its parent's.
    void showBackground(std::string_view name, std::optional<Colour> background);
    void showPercent(std::string_view name, int percent);
    void setEnabled(std::string_view name, bool enabled);
    void showCheck(std::string_view name, bool checked, bool enabled);
    // The operator's click on check box `from` (BN_CLICKED, or BN_DOUBLECLICKED for a box the
    // form draws): whether the box is ticked now.
    bool clickCheck(HWND from);
    // `wanted` when it may take the focus; otherwise the next control that may, or nullptr.
    HWND focusTakerFrom(HWND wanted) const;
    void fillSelector(std::string_view name, const std::vector<std::string>& items);
    void showInSelector(std::string_view name, std::string_view text, int item);
    std::string selectorText(std::string_view name) const;
    // One change that a run made, as the window thread applies it.
    void apply(std::string_view name, const form::ControlChange& change);

    // The colours, the drawn selectors and the painted controls; nothing when `message` is not
    // one of theirs.
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The control's state as the drawn controls paint it.
    struct Shown {
        const form::Control* control = nullptr;
        FormControls* form = nullptr;
        HWND handle = nullptr;
        int id = 0;
        std::optional<Colour> background;  // a label's own, for now
        std::wstring itemlessText;         // what a selector shows without an item
        int percent = 0;                   // a gauge's
        bool checked = false;              // a check box the form draws
        RECT placed{};                     // where a label was last put
    };

  private:
    Shown* shownOf(std::string_view name);
    const Shown* shownOf(std::string_view name) const;
    Shown* shownOfId(int id);
    Shown* shownOfHandle(HWND handle);

    void create(Shown& shown);
    // The font, the items, the first percentage and the size a control takes once made.
    void fillNewControl(Shown& shown);
    void buildMenu();
    void stackInFocusOrder();
    void sizeLabel(Shown& shown, Sizing sizing = Sizing::Exact);
    void placeLabel(Shown& shown, const RECT& place, Sizing sizing);
    void enable(Shown& shown, bool enabled);
    HWND parentOf(const form::Control& control) const;

    std::optional<LRESULT> colour(HDC dc, HWND control);
    void drawSelector(const DRAWITEMSTRUCT& item);
    void measureSelector(MEASUREITEMSTRUCT& item);
    void drawCheck(const DRAWITEMSTRUCT& item);

    HWND window_;
    const form::FormTable& table_;
    GdiStock stock_;
    // A label is measured here: a screen's memory DC asks the system for nothing, where the
    // label's own DC would, at every change of its text.
    HDC measuring_ = ::CreateCompatibleDC(nullptr);
    std::deque<Shown> shown_;  // in the table's order; a deque keeps each entry in its place
    std::map<std::string, Shown*, std::less<>> byName_;
    std::map<int, Shown*> byId_;
    std::map<int, const form::MenuCommand*> menuById_;
    // The control that had the focus when a run disabled it, and where the focus went meanwhile.
    HWND parkedFocus_ = nullptr;
    HWND focusStandIn_ = nullptr;
};

// A check box without a caption, such as a sector's: the form draws it, with a focus mark
// around the box, since the system draws that mark around a caption only.
bool isDrawnCheck(const form::Control& control);

}  // namespace kl720::form_win32
