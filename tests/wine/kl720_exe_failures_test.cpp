#include <gtest/gtest.h>

#include "tests/console/console_failure_table.h"

// kl720.exe under Wine when a run cannot start or does not complete, as a script on Windows sees
// it: the console's own failure table. The program sees the working folder as Wine shows it (Z:
// and the Linux path) and names ports as Windows does.

namespace kl720::test {
namespace {

// The Linux folder as a Windows program under Wine names it: on the drive Z:, which is /.
std::string windowsFolder(const std::string& folder) {
    std::string name = "Z:" + folder;
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    return name;
}

// The working folder's files as the Windows program names them: "\" between folder and name.
std::string withFolder(std::string text, const std::string& folder) {
    const std::string mark = "{folder}/";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), windowsFolder(folder) + "\\");
    }
    return text;
}

class Kl720ExeFailure : public ConsoleBench, public testing::WithParamInterface<FailureCase> {};

TEST_P(Kl720ExeFailure, EndsWithItsStatusAndOneClearLine) {
    expectFailure(*this, GetParam(),
                  [this](const std::string& text) { return withFolder(text, folder.path()); });
}

INSTANTIATE_TEST_SUITE_P(Cases, Kl720ExeFailure,
                         testing::ValuesIn(consoleFailureCases(ConsoleHost::Wine)),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace kl720::test
