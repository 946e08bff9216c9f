/*
 * Breaks text greedily into lines for a device context, measuring each candidate line whole with
 * GDI and cutting only at spaces. No character is dropped, so the lines joined together give the
 * text back.
 */
#include "form_win32/wrapped_lines.h"

#include <algorithm>

namespace kl720::form_win32 {

std::vector<std::wstring> wrappedLines(HDC dc, const std::wstring& text, int width) {
    const auto widthOf = [dc](const std::wstring& line) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        return static_cast<int>(size.cx);
    };
    std::vector<std::wstring> lines;
    std::wstring line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t wordEnd = std::min(text.find(L' ', at), text.size());
        const std::size_t blanksEnd = std::min(text.find_first_not_of(L' ', wordEnd), text.size());
        const std::wstring word = text.substr(at, wordEnd - at);
        // With 10-pixel characters and a width of 50, "ab  cd" measures 60, so "ab  " is closed
        // and "cd" starts the next line. An empty line takes its word unmeasured, so no empty line
        // is pushed.
        if (!line.empty() && widthOf(line + word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += word + text.substr(wordEnd, blanksEnd - wordEnd);
        at = blanksEnd;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kl720::form_win32
