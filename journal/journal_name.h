#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kl720 {

// The longest instrument identity, computer name or account name the journal keeps, in
// characters: a plate's serial number, a bar code, a host name all fit.
inline constexpr std::size_t kLongestJournalName = 64;

// Why `text` cannot name an instrument, a computer or an account in the journal: empty, not
// UTF-8, holding a line end or another control character, or longer than kLongestJournalName
// characters. None when it can.
std::optional<std::string> journalNameProblem(std::string_view text);

// `text` when it can be such a name, else empty: a name the system gives that the journal cannot
// keep as it is is left out, not changed.
std::string journalNameOrEmpty(std::string_view text);

}  // namespace kl720
