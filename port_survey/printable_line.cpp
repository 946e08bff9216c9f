/*
 * One bounded read, cut at the first newline before the control characters are masked.
 */
#include "port_survey/printable_line.h"

#include <algorithm>
#include <fstream>

#include "system/printable_text.h"

namespace kl720 {

std::string printableFirstLine(const std::filesystem::path& file, std::size_t mostBytes) {
    std::ifstream in(file, std::ios::binary);
    std::string text(mostBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open counts 0 bytes, so the result is empty; a short read drops the zero padding.
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return printableText(text.substr(0, text.find('\n')));
}

}  // namespace kl720
