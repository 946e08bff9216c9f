/*
 * Reads the text of a window or of one combo box entry: asks for the length, gives the system a
 * buffer one character larger, then trims to what was copied.
 */
#include "form_win32/control_texts.h"

#include <algorithm>

namespace kl720::form_win32 {

std::wstring windowText(HWND handle) {
    const int length = ::GetWindowTextLengthW(handle);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(handle, text.data(), length + 1);
    // The length reported may exceed what is copied, so the count from the copy decides: "abc"
    // takes a buffer of 4 and ends at 3.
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

}  // namespace kl720::form_win32
