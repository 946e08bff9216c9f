#include "console/checks/run_request_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/request/command_line.h"

// A run's request taken as a whole once its line has been read: lines the command line lets
// through, as it looks nowhere, and that are refused once their names are seen to lead to one
// place. What scripts see of such a refusal, status 2 and the command's name in front, is in the
// child-process tests (console_usage_test.cpp, console_batch_test.cpp).

namespace kl720 {
namespace {

const std::string kFolder = "/nonexistent/work";

struct PlaceCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> line;  // none when the run goes on to its files
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class RunRequestCheck : public testing::TestWithParam<PlaceCase> {};

TEST_P(RunRequestCheck, RefusesNamesThatLeadToOnePlace) {
    const PlaceCase& c = GetParam();
    const SettingDefaults defaults{{"COM1", "", ""}, {"38400", "", ""}, {"client-sav", "", ""}};
    const CommandLineOutcome outcome = parseCommandLine(c.arguments, defaults, kFolder);
    ASSERT_EQ(outcome.kind, CommandLineOutcome::Kind::Run) << outcome.text;
    EXPECT_EQ(runRequestProblem(outcome.request, kFolder), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunRequestCheck,
    testing::Values(
        PlaceCase{"SamePortGivenTwice",
                  {"flash", "--port", "COM2", "--port", "COM2", "a.h86"},
                  "--port COM2 et --port COM2: un seul et même port"},
        // The journal on the run's own files, however they are named.
        PlaceCase{"JournalIsTheApplication",
                  {"flash", "--journal", "sub/../a.h86", "a.h86"},
                  "--journal sub/../a.h86: c'est aussi l'application"},
        PlaceCase{"JournalIsTheDefaultFlashMonitor",
                  {"flash", "--journal", kFolder + "/bootstra.h86", "a.h86"},
                  "--journal " + kFolder + "/bootstra.h86: c'est aussi le moniteur"},
        PlaceCase{"JournalIsTheImage",
                  {"backup", "--journal", "./a.sav", "a.sav"},
                  "--journal ./a.sav: c'est aussi l'image"},
        PlaceCase{"JournalIsTheMonitorGiven",
                  {"flash", "--monitor", "m.h86", "--journal", "m.h86", "a.h86"},
                  "--journal m.h86: c'est aussi le moniteur"},
        PlaceCase{"JournalIsTheDefaultBackupMonitor",
                  {"restore", "--journal", kFolder + "/./Sauv_720.h86", "a.sav"},
                  "--journal " + kFolder + "/./Sauv_720.h86: c'est aussi le moniteur"},
        // The journal comes first: the batch's ports are looked at once it is none of the files.
        PlaceCase{"JournalIsTheImageOfABatchOfOnePortTwice",
                  {"backup", "--port", "COM1", "--port", "COM1", "--journal", "a.sav", "a.sav"},
                  "--journal a.sav: c'est aussi l'image"},
        // A bench's images, one for each port.
        PlaceCase{"SeveralPortsAndOneImage",
                  {"backup", "--port", "COM1", "--port=COM2", "a.sav"},
                  "a.sav: avec plusieurs ports, le nom de l'image doit contenir {port}"},
        // Lines the check lets through: ports and images of their own, the default journal.
        PlaceCase{"BatchOfItsOwn",
                  {"backup", "--port", "COM1", "--port", "COM2", "b{port}.sav"},
                  std::nullopt},
        PlaceCase{"OneRun", {"verify", "--port", "/dev/ttyUSB0", "v.sav"}, std::nullopt}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kl720
