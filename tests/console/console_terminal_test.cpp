/*
 * Backs up over an existing image with the program's input on a terminal, and checks what the
 * typed answer leads to. Each case first leaves an earlier image in the folder and starts the
 * instrument, then launches the program, waits for the question, types the answer and examines the
 * finished run. A yes must end in a new image, a no or a bare Enter in status 1 with the earlier
 * image untouched.
 */
#include <gtest/gtest.h>

#include "tests/console/console_bench.h"

// kl720 as a person at a terminal runs it: the question asked as "[o/N]" and the progress bars
// redrawn in place.

namespace kl720::test {
namespace {

struct AnswerCase {
    const char* name;
    const char* typed;
    bool replaced;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleAtATerminal : public ConsoleBench, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsoleAtATerminal, AsksBeforeReplacingAnImage) {
    const AnswerCase& c = GetParam();
    const Bytes earlier = imageOf(otherData(2));
    writeBytes(image, earlier);
    startInstrument();
    ConsoleChild child(folder.path(), {"backup", "KL720.sav"}, ConsoleChild::Input::Terminal);
    // The answer is typed once the question has appeared; without it the case stops here.
    ASSERT_TRUE(child.waitForOutput("[o/N] ", 20000));
    child.type(c.typed);
    const ConsoleResult result = child.finish(20000);

    EXPECT_NE(result.out.find("\nFichier de sauvegarde déjà existant!\r\nVoulez-vous le "
                              "remplacer? [o/N] "),
              std::string::npos)
        << result.out;
    // The monitor loading drawn as a bar, each state over the one before.
    EXPECT_NE(result.out.find("\r\x1b[KMoniteur [##############################] 100 %  "
                              "733/733 octets  "),
              std::string::npos)
        << result.out;
    // The monitor's bar above is expected for both answers; from here on the outcomes differ.
    if (c.replaced) {
        EXPECT_EQ(result.status, 0) << result.err;
        // At 50 % the bar has 15 of its 30 cells filled.
        EXPECT_NE(result.out.find("\r\x1b[KSauvegarde [###############...............]  50 %  "),
                  std::string::npos);
        EXPECT_NE(result.out.find("\r\x1b[KSauvegarde [##############################] 100 %  "
                                  "8704/8704 octets  "),
                  std::string::npos);
        EXPECT_NE(lastLine(result.out).find("kl720 backup: réussi en "), std::string::npos);
        EXPECT_TRUE(readBytes(image) == imageOf(sim::sampleDataBytes()));
    } else {
        EXPECT_EQ(result.status, 1) << result.err;
        // Not even a first, empty state of the backup's bar may be drawn after a no.
        EXPECT_EQ(result.out.find("Sauvegarde ["), std::string::npos);
        EXPECT_NE(lastLine(result.out).find("kl720 backup: abandonné sur réponse non après "),
                  std::string::npos);
        EXPECT_TRUE(readBytes(image) == earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConsoleAtATerminal,
    testing::Values(AnswerCase{"Oui", "oui\n", true}, AnswerCase{"O", "o\n", true},
                    AnswerCase{"Enter", "\n", false}, AnswerCase{"Non", "n\n", false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720::test
