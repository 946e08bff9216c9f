#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "simulator/pty/pseudo_terminal.h"
#include "tests/console/console_child.h"

// The command line as scripts depend on it: a usage error ends with status 2 and its one line on
// standard error, nothing on standard output, before anything else happens: no file is created
// and not a byte goes to the port. One row for each way to it: no arguments at all, a refusal of
// the line itself, a refusal of a settings file of the working folder, and one of where the run's
// names lead once the line is read. Every refusal's line is in the in-process tables
// (command_line_test.cpp, run_request_check_test.cpp). --help lists every option with its
// default.

namespace kl720::test {
namespace {

struct UsageCase {
    const char* name;
    std::map<std::string, std::string> settings;  // settings files of the working folder
    std::vector<std::string> arguments;
    std::string errors;  // the whole standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The working folder with its settings files and, on COM1, a line that never answers.
class ConsoleUsage : public testing::TestWithParam<UsageCase> {
  protected:
    TempFolder folder;
    sim::PseudoTerminal line;
};

TEST_P(ConsoleUsage, EndsWithStatus2AndOneLineOnStandardErrorBeforeAnythingElse) {
    const UsageCase& c = GetParam();
    for (const auto& [name, content] : c.settings) {
        writeText(folder.file(name), content);
    }
    line.linkAsPort(folder.path(), 1);
    const std::set<std::string> before = entriesOf(folder.path());

    const ConsoleResult result = runConsole(folder.path(), c.arguments);

    EXPECT_EQ(result.status, 2) << result.out;
    EXPECT_EQ(result.err, c.errors);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(entriesOf(folder.path()), before) << "no journal, image or settings file";
    for (const auto& [name, content] : c.settings) {
        EXPECT_EQ(readText(folder.file(name)), content) << name;
    }
    EXPECT_FALSE(line.readByte(100).has_value()) << "a byte went to the port";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleUsage,
    testing::Values(
        UsageCase{
            "NoCommand",
            {},
            {},
            "kl720: commande manquante: flash, backup, restore, verify, check, compare, ports ou "
            "journal (kl720 --help)\n"},
        UsageCase{"UnknownOption",
                  {},
                  {"flash", "--verify", "a.h86"},
                  "kl720 flash: option inconnue: --verify\n"},
        UsageCase{"SpeedSettingNotInTheList",
                  {{"Vits_com.txt", "14400"}},
                  {"backup", "a.sav"},
                  "kl720 backup: Vits_com.txt: 14400: vitesse hors de la liste 9600, 19200, "
                  "38400, 57600, 115200\n"},
        // The journal's line would be appended to the run's own file.
        UsageCase{"JournalIsTheImage",
                  {},
                  {"backup", "--journal", "./a.sav", "a.sav"},
                  "kl720 backup: --journal ./a.sav: c'est aussi l'image\n"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(ConsoleHelp, ListsEveryOptionWithItsDefaultFromTheSettings) {
    TempFolder folder;
    const ConsoleResult plain = runConsole(folder.path(), {"--help"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    for (const char* option :
         {"--port PORT=COM1", "--speed N=38400", "--monitor FICHIER=bootstra.h86",
          "--monitor FICHIER=Sauv_720.h86", "--type TYPE=client-sav", "--trace", "--quiet",
          "--erase-descriptors", "--erase-application", "--sector N", "--yes", "--force",
          "--journal FICHIER", "--instrument ID", "--version", "APPLICATION.h86", "IMAGE.sav",
          "JOURNAL.csv"}) {
        EXPECT_NE(plain.out.find(option), std::string::npos) << option << "\n" << plain.out;
    }

    writeBytes(folder.file("Port_com.txt"), {'3'});
    writeBytes(folder.file("Vits_com.txt"), {'1', '9', '2', '0', '0', '\r', '\n'});
    writeBytes(folder.file("type_logiciel.txt"), {'2'});
    const ConsoleResult fromSettings = runConsole(folder.path(), {"flash", "--help"});
    EXPECT_EQ(fromSettings.status, 0);
    for (const char* option : {"--port PORT=COM3", "--speed N=19200", "--type TYPE=fabrication"}) {
        EXPECT_NE(fromSettings.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(fromSettings.out.find("--force"), std::string::npos);
}

TEST(ConsoleHelp, NeitherHelpNorARunWritesASettingsFile) {
    TempFolder folder;
    runConsole(folder.path(), {"--help"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    runConsole(folder.path(), {"backup", "a.sav"});
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"Journal_KL720.csv"}) << "the run's line alone";
}

TEST(ConsoleHelp, VersionIsOneLine) {
    TempFolder folder;
    const ConsoleResult result = runConsole(folder.path(), {"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "kl720 2.0\n");
}

}  // namespace
}  // namespace kl720::test
