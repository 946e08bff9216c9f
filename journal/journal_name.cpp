#include "journal/journal_name.h"

#include <cstdint>

#include "journal/run_journal.h"

namespace kl720 {

namespace {

// The code point of the UTF-8 character at the start of `text`, which must be valid UTF-8, and
// its length.
std::uint32_t firstCodePoint(std::string_view text, std::size_t& length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const std::uint32_t lead = byte(0);
    if (lead < 0x80u) {
        length = 1;
        return lead;
    }
    length = lead >= 0xF0u ? 4 : lead >= 0xE0u ? 3 : 2;
    std::uint32_t point = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    return point;
}

// C0 and C1 controls, DEL, and the line and paragraph separators.
bool isControl(std::uint32_t point) {
    return point < 0x20u || (point >= 0x7Fu && point <= 0x9Fu) || point == 0x2028u ||
           point == 0x2029u;
}

}  // namespace

std::optional<std::string> journalNameProblem(std::string_view text) {
    if (text.empty()) {
        return "vide";
    }
    // Four bytes at the most to a character: a longer text is too long, whatever it holds.
    const std::string tooLong = "plus de " + std::to_string(kLongestJournalName) + " caractères";
    if (text.size() > 4 * kLongestJournalName) {
        return tooLong;
    }
    if (validUtf8(text) != text) {
        return "n'est pas du texte UTF-8";
    }
    std::size_t characters = 0;
    while (!text.empty()) {
        std::size_t length = 1;
        if (isControl(firstCodePoint(text, length))) {
            return "contient un caractère de contrôle (fin de ligne, tabulation...)";
        }
        text.remove_prefix(length);
        ++characters;
    }
    if (characters > kLongestJournalName) {
        return tooLong;
    }
    return std::nullopt;
}

std::string journalNameOrEmpty(std::string_view text) {
    return journalNameProblem(text) ? std::string() : std::string(text);
}

}  // namespace kl720
