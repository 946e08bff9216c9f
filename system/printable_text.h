#pragma once

#include <string>
#include <string_view>

namespace kl720 {

// `text` with each control character (a line end, an escape, a tab) shown as '?', so that a name
// from outside, written on a line, neither starts another line nor reaches the terminal as a
// command.
std::string printableText(std::string_view text);

// Whether `text` holds a control character.
bool holdsControlCharacter(std::string_view text);

}  // namespace kl720
