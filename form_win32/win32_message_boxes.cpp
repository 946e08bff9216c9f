/*
 * Shows the operator's messages through MessageBoxW, each kind of box being a set of flags passed
 * to the shared show(). That call converts the texts from UTF-8 and holds the caller until the box
 * is answered, while the box's own message loop keeps the thread's windows served.
 */
#include "form_win32/win32_message_boxes.h"

#include "form_win32/text_conversion.h"

namespace kl720::form_win32 {

Win32MessageBoxes::Win32MessageBoxes(std::string_view applicationTitle)
    : applicationTitle_(applicationTitle) {}

// Returns the id of the button pressed, or 0 if no box could be made.
int Win32MessageBoxes::show(std::string_view text, std::string_view caption, UINT type) {
    // A window that is gone can own no box; the box is then the program's own.
    HWND owner = owner_ != nullptr && ::IsWindow(owner_) ? owner_ : nullptr;
    return ::MessageBoxW(owner, wideText(text).c_str(), wideText(caption).c_str(),
                         type | MB_APPLMODAL | MB_SETFOREGROUND);
}

void Win32MessageBoxes::beep() {
    ::MessageBeep(MB_OK);
}

void Win32MessageBoxes::failure(std::string_view text, std::string_view caption) {
    ::MessageBeep(MB_OK);
    show(text, caption, MB_OK | MB_ICONERROR);
}

bool Win32MessageBoxes::question(std::string_view text, std::string_view caption,
                                 QuestionIcon icon) {
    ::MessageBeep(MB_OK);
    // Closing the box answers IDCANCEL, as Cancel does.
    const UINT shownIcon = icon == QuestionIcon::Error ? MB_ICONERROR : 0u;
    // Only OK counts as yes, so Cancel, a closed box and a box that could not be shown all come
    // back as false.
    return show(text, caption, MB_OKCANCEL | MB_DEFBUTTON1 | shownIcon) == IDOK;
}

void Win32MessageBoxes::plainNotice(std::string_view text, std::string_view caption) {
    show(text, caption, MB_OK);
}

void Win32MessageBoxes::standardError(std::string_view text) {
    // Takes the title given at construction, since the caller supplies no caption.
    show(text, applicationTitle_, MB_OK | MB_ICONERROR);
}

}  // namespace kl720::form_win32
