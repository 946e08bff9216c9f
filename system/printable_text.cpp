/*
 * Treats bytes below 0x20 and the byte 0x7F as control characters, and swaps each for one '?', so
 * the text keeps its length.
 */
#include "system/printable_text.h"

#include <algorithm>

namespace kl720 {

namespace {

bool isControlCharacter(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string printable(text);
    std::replace_if(printable.begin(), printable.end(), isControlCharacter, '?');
    return printable;
}

bool holdsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

}  // namespace kl720
