#pragma once

#include <string>
#include <string_view>

namespace kl720 {

// The journal's lines are chained: each line's last field, `chaine`, is the SHA-256 of the
// `chaine` of the line before it, a semicolon, and the line's other fields exactly as the file
// holds them. A line edited, removed or inserted, or a file written again by another program,
// no longer chains, and `kl720 journal` says where.

// What the first line after the header chains from: 64 zeros.
inline constexpr std::string_view kChainStart =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The `chaine` of a line whose fields before it are `fields` (journalFields), after the line whose
// `chaine` is `previousChain`: 64 lower-case hexadecimal digits.
std::string chainAfter(std::string_view previousChain, std::string_view fields);

// Whether `text` can be a `chaine`: 64 lower-case hexadecimal digits.
bool looksLikeChain(std::string_view text);

}  // namespace kl720
