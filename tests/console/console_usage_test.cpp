#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "doubles/temp_folder.h"
#include "tests/console/console_child.h"

// The command line as scripts depend on it: usage errors end with status 2 and one line naming
// the bad value, before anything else happens; --help lists every option with its default.

namespace kl720::test {
namespace {

struct UsageCase {
    const char* name;
    std::map<std::string, std::string> settings;  // settings files of the working folder
    std::vector<std::string> arguments;
    int status;
    std::string errors;  // the whole standard error; {folder} stands for the working folder
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleUsage : public testing::TestWithParam<UsageCase> {
  protected:
    TempFolder folder;
};

TEST_P(ConsoleUsage, EndsWithItsStatusAndOneLine) {
    const UsageCase& c = GetParam();
    for (const auto& [name, content] : c.settings) {
        writeBytes(folder.file(name), std::vector<std::uint8_t>(content.begin(), content.end()));
    }
    const ConsoleResult result = runConsole(folder.path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out;
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("{folder}"); at != std::string::npos) {
        errors.replace(at, 8, folder.path());
    }
    EXPECT_EQ(result.err, errors);
    if (c.status == 2) {
        EXPECT_EQ(result.out, "");
    }
}

const std::string kSpeeds = "9600, 19200, 38400, 57600, 115200";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleUsage,
    testing::Values(
        UsageCase{
            "NoCommand",
            {},
            {},
            2,
            "kl720: commande manquante: flash, backup, restore, verify, check, compare, ports ou "
            "journal (kl720 --help)\n"},
        UsageCase{
            "UnknownCommand",
            {},
            {"erase", "a.h86"},
            2,
            "kl720: commande inconnue: erase (flash, backup, restore, verify, check, compare, "
            "ports ou journal)\n"},
        UsageCase{"OptionBeforeTheCommand",
                  {},
                  {"--speed", "9600", "backup", "a.sav"},
                  2,
                  "kl720: option inconnue: --speed (les options suivent la commande)\n"},
        UsageCase{"FlashWithoutItsFile",
                  {},
                  {"flash", "--type", "fabrication"},
                  2,
                  "kl720 flash: fichier APPLICATION.h86 manquant\n"},
        UsageCase{"RestoreWithoutItsFile",
                  {},
                  {"restore", "--quiet"},
                  2,
                  "kl720 restore: fichier IMAGE.sav manquant\n"},
        UsageCase{"UnknownOption",
                  {},
                  {"flash", "--verify", "a.h86"},
                  2,
                  "kl720 flash: option inconnue: --verify\n"},
        UsageCase{"SecondFile",
                  {},
                  {"backup", "a.sav", "b.sav"},
                  2,
                  "kl720 backup: argument en trop: b.sav\n"},
        UsageCase{"SpeedNotInTheList",
                  {},
                  {"backup", "--speed", "14400", "a.sav"},
                  2,
                  "kl720 backup: --speed 14400: vitesse hors de la liste " + kSpeeds + "\n"},
        UsageCase{"SpeedNotANumber",
                  {},
                  {"restore", "--speed", "fast", "a.sav"},
                  2,
                  "kl720 restore: --speed fast: vitesse hors de la liste " + kSpeeds + "\n"},
        UsageCase{"SpeedWithoutValue",
                  {},
                  {"restore", "a.sav", "--speed"},
                  2,
                  "kl720 restore: --speed: valeur manquante\n"},
        UsageCase{"TypeNotInTheList",
                  {},
                  {"flash", "--type", "client", "a.h86"},
                  2,
                  "kl720 flash: --type client: type hors de la liste client-sav, special, "
                  "fabrication\n"},
        UsageCase{"SectorAboveTheLast",
                  {},
                  {"flash", "--type", "special", "--sector", "19", "a.h86"},
                  2,
                  "kl720 flash: --sector 19: n'est pas un secteur de 0 à 18\n"},
        UsageCase{"SectorBelowTheFirst",
                  {},
                  {"flash", "--type", "special", "--sector=-1", "a.h86"},
                  2,
                  "kl720 flash: --sector -1: n'est pas un secteur de 0 à 18\n"},
        UsageCase{"SectorNotANumber",
                  {},
                  {"flash", "--type", "special", "--sector", "3a", "a.h86"},
                  2,
                  "kl720 flash: --sector 3a: n'est pas un secteur de 0 à 18\n"},
        UsageCase{"SectorWithoutSpecial",
                  {},
                  {"flash", "--sector", "3", "a.h86"},
                  2,
                  "kl720 flash: --sector n'est accepté qu'avec --type special (type: "
                  "client-sav)\n"},
        UsageCase{"EraseApplicationUnderFabrication",
                  {},
                  {"flash", "--type", "fabrication", "--erase-application", "a.h86"},
                  2,
                  "kl720 flash: --erase-application n'est accepté qu'avec --type special (type: "
                  "fabrication)\n"},
        UsageCase{"EraseDescriptorsUnderTheSettingsType",
                  {{"type_logiciel.txt", "2"}},
                  {"flash", "--erase-descriptors", "a.h86"},
                  2,
                  "kl720 flash: --erase-descriptors n'est accepté qu'avec --type special (type: "
                  "fabrication)\n"},
        UsageCase{"YesIsFlashOnly",
                  {},
                  {"backup", "--yes", "a.sav"},
                  2,
                  "kl720 backup: option inconnue: --yes\n"},
        UsageCase{"ForceIsBackupOnly",
                  {},
                  {"restore", "--force", "a.sav"},
                  2,
                  "kl720 restore: option inconnue: --force\n"},
        UsageCase{"EmptyPort",
                  {},
                  {"backup", "--port", "", "a.sav"},
                  2,
                  "kl720 backup: --port: nom de port vide\n"},
        UsageCase{"SpeedSettingNotInTheList",
                  {{"Vits_com.txt", "14400"}},
                  {"backup", "a.sav"},
                  2,
                  "kl720 backup: Vits_com.txt: 14400: vitesse hors de la liste " + kSpeeds + "\n"},
        UsageCase{"PortSettingNotANumber",
                  {{"Port_com.txt", "COM2"}},
                  {"backup", "a.sav"},
                  2,
                  "kl720 backup: Port_com.txt: 'COM2' n'est pas une valeur entière correcte.\n"},
        UsageCase{"TypeSettingOutOfRange",
                  {{"type_logiciel.txt", "7"}},
                  {"flash", "a.h86"},
                  2,
                  "kl720 flash: type_logiciel.txt: '7' n'est pas une valeur acceptée.\n"},
        // A setting the option replaces is not looked at; the run then stops at the missing
        // monitor, with status 1.
        UsageCase{"OptionOverridesABadSetting",
                  {{"Vits_com.txt", "14400"}},
                  {"backup", "--speed", "9600", "a.sav"},
                  1,
                  "kl720 backup: moniteur {folder}/Sauv_720.h86: Fichier introuvable.\n"},
        UsageCase{"SectorUnderTheSettingsSpecialType",
                  {{"type_logiciel.txt", "1"}},
                  {"flash", "--sector", "12", "a.h86"},
                  1,
                  "kl720 flash: moniteur {folder}/bootstra.h86: Fichier introuvable.\n"},
        UsageCase{"SeveralPortsAndOneImage",
                  {},
                  {"backup", "--port", "COM1", "--port=COM2", "a.sav"},
                  2,
                  "kl720 backup: a.sav: avec plusieurs ports, le nom de l'image doit contenir "
                  "{port}\n"},
        // After "--" a name that starts with "-" is a file; the run then stops at the monitor.
        UsageCase{"FileNamedLikeAnOptionAfterTheEndOfOptions",
                  {},
                  {"restore", "--", "-a.sav"},
                  1,
                  "kl720 restore: moniteur {folder}/Sauv_720.h86: Fichier introuvable.\n"},
        // The journal's line would be appended to the run's own file.
        UsageCase{"JournalIsTheImage",
                  {},
                  {"backup", "--journal", "./a.sav", "a.sav"},
                  2,
                  "kl720 backup: --journal ./a.sav: c'est aussi l'image\n"},
        UsageCase{"JournalIsTheMonitor",
                  {},
                  {"flash", "--monitor", "m.h86", "--journal", "m.h86", "a.h86"},
                  2,
                  "kl720 flash: --journal m.h86: c'est aussi le moniteur\n"},
        // One identity beside each port, each a name the journal can keep, none twice.
        UsageCase{"InstrumentGivenTwiceInABench",
                  {},
                  {"backup", "--port", "COM1", "--instrument", "KL-2291", "--port", "COM2",
                   "--instrument", "KL-2291", "a{port}.sav"},
                  2,
                  "kl720 backup: --instrument KL-2291 donnée deux fois (--port COM1 et --port "
                  "COM2)\n"},
        UsageCase{"FewerInstrumentsThanPorts",
                  {},
                  {"flash", "--port", "COM1", "--port", "COM2", "--instrument", "KL-2291", "a.h86"},
                  2,
                  "kl720 flash: --instrument: 1 identité pour 2 ports, une par --port\n"},
        UsageCase{"TwoInstrumentsOnTheRememberedPort",
                  {{"Port_com.txt", "3"}},
                  {"restore", "--instrument", "KL-1", "--instrument", "KL-2", "a.sav"},
                  2,
                  "kl720 restore: --instrument: 2 identités pour 1 port (le port par défaut), une "
                  "par --port\n"},
        UsageCase{"InstrumentOnTwoLines",
                  {},
                  {"backup", "--instrument", "KL-2291\nKL-2292", "a.sav"},
                  2,
                  "kl720 backup: --instrument KL-2291?KL-2292: contient un caractère de contrôle "
                  "(fin de ligne, tabulation...)\n"},
        UsageCase{
            "InstrumentTooLong",
            {},
            {"backup", "--instrument", std::string(70, 'K'), "a.sav"},
            2,
            "kl720 backup: --instrument " + std::string(64, 'K') + "...: plus de 64 caractères\n"},
        UsageCase{"EmptyInstrument",
                  {},
                  {"verify", "--instrument=", "a.sav"},
                  2,
                  "kl720 verify: --instrument: valeur manquante\n"},
        UsageCase{"InstrumentIsNoOptionOfTheJournal",
                  {},
                  {"journal", "--instrument", "KL-1"},
                  2,
                  "kl720 journal: option inconnue: --instrument\n"}),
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
