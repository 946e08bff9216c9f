/*
 * Runs a table of names through journalNameProblem, which gives the reason for a refusal or
 * nothing, and checks that journalNameOrEmpty agrees: a taken name comes back unchanged, a refused
 * one as an empty string.
 */
#include "journal/journal_name.h"

#include <gtest/gtest.h>

#include <string>

// An instrument's identity, a computer's or an account's name, as the journal keeps them: one
// printable line of at most 64 characters.

namespace kl720::test {
namespace {

TEST(JournalName, TakesOnePrintableLineOfAtMost64Characters) {
    // C2 9B and E2 80 A8 are valid UTF-8 for U+009B and U+2028, so a test for bytes below 20h
    // would miss them. Their literals are split because a hex escape would take the following 2 as
    // one more digit. The 32 C3 bytes are each a lead byte without its continuation.
    const struct {
        std::string text;
        const char* problem;  // nullptr: taken
    } cases[] = {
        {"KL-2291", nullptr},
        {"N° 0042 / Étalonnage", nullptr},
        {"KL 2291 (banc 3)", nullptr},
        {std::string(64, '9'), nullptr},
        {std::string(32, '\xC3') + "", "n'est pas du texte UTF-8"},
        {"", "vide"},
        {std::string(65, '9'), "plus de 64 caractères"},
        {std::string(1000, 'x'), "plus de 64 caractères"},
        {"KL-2291\n", "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\r2291", "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\t2291", "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\x1B[2J", "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\xC2\x9B"
         "2J",
         "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\xE2\x80\xA8"
         "2291",
         "contient un caractère de contrôle (fin de ligne, tabulation...)"},
        {"KL\xFF", "n'est pas du texte UTF-8"},
    };
    for (const auto& c : cases) {
        const auto problem = journalNameProblem(c.text);
        // A null `problem` cannot be compared as text, so taken names have their own branch.
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, std::nullopt) << c.text;
            EXPECT_EQ(journalNameOrEmpty(c.text), c.text);
        } else {
            EXPECT_EQ(problem, c.problem) << c.text;
            EXPECT_EQ(journalNameOrEmpty(c.text), "");
        }
    }
    // 64 characters of two bytes each: characters are counted, not bytes.
    std::string accented;
    for (int n = 0; n < 64; ++n) {
        accented += "é";
    }
    // 64 characters in 128 bytes pass; one more makes 65 and is refused.
    EXPECT_EQ(journalNameProblem(accented), std::nullopt);
    EXPECT_EQ(journalNameProblem(accented + "é"), "plus de 64 caractères");
}

}  // namespace
}  // namespace kl720::test
