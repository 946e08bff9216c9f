/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call, given no buffer, returns the
 * length needed, and the second fills a string of that size. Empty input returns early, because
 * the Win32 calls treat a length of 0 as an error.
 */
#include "form_win32/text_conversion.h"

#include <windows.h>

#include <limits>

namespace kl720::form_win32 {

namespace {

// The conversion calls count in int; a longer text is cut to what they can take.
int countOf(std::size_t size) {
    return size > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(size);
}

}  // namespace

std::wstring wideText(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = countOf(utf8.size());
    // The explicit size means no terminator is counted: the two bytes of "é" give a length of 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Text(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = countOf(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    // Zero means that the conversion failed, and the caller gets an empty text.
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace kl720::form_win32
