/*
 * Feeds argument lists to parseCommandLine and compares what comes back: a run, a usage error or a
 * text to print. Two tables do most of the work, one of accepted lines, whose request is compared
 * with plainRun changed by the case's own function, and one of refused lines, whose whole text is
 * compared. Both go through parsed, with defaults that defaultsOf either passes on or reads back
 * from settings files written in a temporary folder. Speeds, help and version have plain tests of
 * their own.
 */
#include "console/request/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "flashloader/download_types.h"

// The kl720 command line read in process: the run each accepted line asks for, field by field,
// and the one line each refused line gets, with the defaults given or read from the working
// folder's settings files as the program reads them. What only a process shows of a refusal, its
// status, its stream and that nothing is created or sent, is in console_usage_test.cpp.

namespace kl720 {
namespace {

// The parser gets this folder as a name to build paths on: the expected monitor is
// "/nonexistent/work/bootstra.h86" for a flash, and the accepted lines pass although no such
// folder is made here. Cases that need real settings files use a TempFolder instead.
const std::string kFolder = "/nonexistent/work";

// The three entries stand in the order port, speed, type, with values as text in the words the
// options take. The second field names the settings file a value was read from, and is empty here
// because these come from none.
SettingDefaults builtInDefaults() {
    return {{"COM1", "", ""}, {"38400", "", ""}, {"client-sav", "", ""}};
}

// As readSettingDefaults gives them from Port_com.txt "3", Vits_com.txt "19200" and
// type_logiciel.txt "1".
SettingDefaults defaultsFromSettingsFiles() {
    // The files hold numbers where the options take words: 3 becomes COM3 and 1 becomes special,
    // while 19200 stays as it is. The port, the speed and the type all differ from the built-in
    // ones, so a case shows which set a value came from.
    return {{"COM3", "Port_com.txt", ""},
            {"19200", "Vits_com.txt", ""},
            {"special", "type_logiciel.txt", ""}};
}

// Every field, named, so that a difference reads as the field that differs.
std::string described(const ConsoleRequest& request) {
    // A field that is not written here is not compared at all, so one added to ConsoleRequest has
    // to be added to this text too, or a wrong value in it would go unnoticed.
    std::ostringstream text;
    text << "command=" << commandName(request.command) << " file=" << request.file
         << " instruments=";
    for (const InstrumentPort& instrument : request.instruments) {
        text << "{port=" << instrument.port << " name=" << instrument.name
             << " identity=" << instrument.identity << " file=" << instrument.file << "},";
    }
    text << " examinedPort=" << request.examinedPort << " speed=" << request.speed
         << " monitor=" << request.monitor << " journal=" << request.journal
         << " trace=" << request.trace << " quiet=" << request.quiet
         << " type=" << static_cast<int>(request.downloadType)
         << " eraseDescriptors=" << request.eraseDescriptors
         << " eraseApplication=" << request.eraseApplication << " sectors=";
    // The sectors are written in the order held, with no sorting: {18, 0, 7} gives "18,0,7,",
    // which differs from "0,7,18,".
    for (const int sector : request.sectors) {
        text << sector << ',';
    }
    text << " yes=" << request.yes << " force=" << request.force << " strict=" << request.strict
         << " second=" << request.secondFile;
    return text.str();
}

// The run a bare "<command> <file>" asks for, every option at its built-in default.
ConsoleRequest plainRun(ConsoleCommand command, const std::string& file) {
    ConsoleRequest request;
    request.command = command;
    request.file = file;
    // These four leave instruments, speed, monitor and journal as ConsoleRequest starts them, so a
    // parser that filled one of them from the defaults would fail their cases. The bare "ports"
    // line, run with COM3 remembered, relies on this.
    if (command == ConsoleCommand::Check || command == ConsoleCommand::Compare ||
        command == ConsoleCommand::Ports || command == ConsoleCommand::Journal) {
        // No port, no monitor, no journal: only a check has a selection.
        request.downloadType = kClientDownload;
        return request;
    }
    // The four parts are the port as typed, its name, the identity of the instrument and its file.
    // A bare line gives one entry on COM1, with no identity and the file unchanged; a case whose
    // defaults hold another port must replace the list itself.
    request.instruments = {{"COM1", "COM1", "", file}};
    request.speed = 38400;
    // The monitor depends on the command: a flash gets bootstra.h86, while backup, restore and
    // verify, the commands left after the early return, get Sauv_720.h86. Both names are joined to
    // the folder that parsed hands to the parser, so the two must use the same kFolder.
    request.monitor =
        kFolder + (command == ConsoleCommand::Flash ? "/bootstra.h86" : "/Sauv_720.h86");
    request.journal = kFolder + "/Journal_KL720.csv";
    request.downloadType = kClientDownload;
    return request;
}

CommandLineOutcome parsed(const std::vector<std::string>& arguments,
                          const SettingDefaults& defaults = builtInDefaults()) {
    return parseCommandLine(arguments, defaults, kFolder);
}

// A working folder's settings files by name and content.
using SettingsFiles = std::map<std::string, std::string>;

// The defaults of a case: those it gives, or, when it has settings files, those read from a
// folder that holds them.
SettingDefaults defaultsOf(const SettingDefaults& given, const SettingsFiles& files) {
    // Without settings files the given set is used as it is. With some, the given set is ignored
    // altogether, which is why such cases can pass {} in its place.
    if (files.empty()) {
        return given;
    }
    test::TempFolder folder;
    // Just the files named by the case are written, and the others stay absent. With
    // type_logiciel.txt alone, holding "1", the run expected is still on COM1 at 38400, so an
    // absent file must leave its built-in value.
    for (const auto& [name, content] : files) {
        test::writeText(folder.file(name), content);
    }
    // The result is built before the local TempFolder goes out of scope, so the reading is
    // finished while the files are still in place.
    return readSettingDefaults(folder.path());
}

// One accepted line and the run it must give. Entries are written by position, so a case with
// settings files has to fill the places before them, with {} for the differences or defaults it
// has no use for. A field inserted in the middle would shift the values of the entries below.
struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    ConsoleCommand command;
    std::string file;
    std::function<void(ConsoleRequest&)> differences;  // from plainRun(command, file)
    SettingDefaults defaults = builtInDefaults();
    SettingsFiles settingsFiles = {};  // when given, the defaults are read from them
};

// GoogleTest finds this through the type's namespace, so it has to stay in the same one as
// RunCase. Without it a failed case would be printed as raw bytes instead of its name.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineRun : public testing::TestWithParam<RunCase> {};

// Builds the expected request by starting from plainRun and applying the case's changes, then
// compares the two as text. A case thus states what its options change, and an option that also
// altered some other field would show up as a difference.
TEST_P(CommandLineRun, AsksForTheRunItsOptionsName) {
    const RunCase& c = GetParam();
    const CommandLineOutcome outcome = parsed(c.arguments, defaultsOf(c.defaults, c.settingsFiles));
    // Stops here on a refusal, since the request is worth comparing only for a run; the message
    // then shows the text the parser answered with.
    ASSERT_EQ(outcome.kind, CommandLineOutcome::Kind::Run) << outcome.text;
    EXPECT_EQ(outcome.text, "");
    ConsoleRequest expected = plainRun(c.command, c.file);
    // Calling an empty std::function throws std::bad_function_call, so the cases that gave {} skip
    // the call.
    if (c.differences) {
        c.differences(expected);
    }
    EXPECT_EQ(described(outcome.request), described(expected));
}

// The last argument names each test after its entry, giving
// Lines/CommandLineRun.AsksForTheRunItsOptionsName/FlashWithItsDefaults for the first. GoogleTest
// takes letters, digits and underscores in such names and wants them unique within the suite, so a
// name with a space or a dash, or one used twice, is rejected.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRun,
    testing::Values(
        RunCase{"FlashWithItsDefaults", {"flash", "a.h86"}, ConsoleCommand::Flash, "a.h86", {}},
        RunCase{"BackupWithItsDefaults", {"backup", "b.sav"}, ConsoleCommand::Backup, "b.sav", {}},
        RunCase{
            "RestoreWithItsDefaults", {"restore", "r.sav"}, ConsoleCommand::Restore, "r.sav", {}},
        RunCase{"VerifyWithItsDefaults", {"verify", "v.sav"}, ConsoleCommand::Verify, "v.sav", {}},
        RunCase{"VerifyWithEveryOption",
                {"verify", "--port", "COM2", "--speed", "9600", "--monitor", "s.h86", "--journal",
                 "j.csv", "--trace", "--quiet", "v.sav"},
                ConsoleCommand::Verify,
                "v.sav",
                [](ConsoleRequest& r) {
                    // The whole list is replaced, so the image has to be repeated in the entry:
                    // --port changes the port and its name but not the file of a lone instrument.
                    r.instruments = {{"COM2", "COM2", "", "v.sav"}};
                    r.speed = 9600;
                    r.monitor = "s.h86";
                    r.journal = "j.csv";
                    r.trace = r.quiet = true;
                }},
        RunCase{"CheckOfAFile", {"check", "a.h86"}, ConsoleCommand::Check, "a.h86", {}},
        RunCase{"CheckOfTheWorkingFolder", {"check"}, ConsoleCommand::Check, "", {}},
        RunCase{
            "CheckWithEveryOption",
            {"check", "--strict", "--type", "special", "--sector", "4", "--sector", "11", "a.h86"},
            ConsoleCommand::Check,
            "a.h86",
            [](ConsoleRequest& r) {
                r.strict = true;
                r.downloadType = kSpecialDownload;
                r.sectors = {4, 11};
            }},
        RunCase{"CheckTakesTheRememberedType",
                {"check", "a.h86"},
                ConsoleCommand::Check,
                "a.h86",
                [](ConsoleRequest& r) { r.downloadType = kSpecialDownload; },
                defaultsFromSettingsFiles()},
        RunCase{"CompareOfTwoImages",
                {"compare", "a.sav", "b.sav"},
                ConsoleCommand::Compare,
                "a.sav",
                [](ConsoleRequest& r) { r.secondFile = "b.sav"; }},
        RunCase{"FlashWithEveryOption",
                {"flash",
                 "--port",
                 "COM3",
                 "--speed",
                 "115200",
                 "--monitor",
                 "m.h86",
                 "--journal",
                 "j.csv",
                 "--trace",
                 "--quiet",
                 "--type",
                 "special",
                 "--erase-descriptors",
                 "--erase-application",
                 "--sector",
                 "3",
                 "--sector",
                 "12",
                 "--yes",
                 "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    r.instruments = {{"COM3", "COM3", "", "a.h86"}};
                    r.speed = 115200;
                    r.monitor = "m.h86";
                    r.journal = "j.csv";
                    r.trace = r.quiet = true;
                    // The special type is what lets the two erase options and the sectors through;
                    // under another type such options are refused, as the cases of the second
                    // table show.
                    r.downloadType = kSpecialDownload;
                    r.eraseDescriptors = r.eraseApplication = true;
                    r.sectors = {3, 12};
                    r.yes = true;
                }},
        RunCase{"BackupWithEveryOption",
                {"backup", "--port", "/dev/ttyUSB0", "--speed", "57600", "--monitor", "s.h86",
                 "--journal", "j.csv", "--trace", "--quiet", "--force", "x.sav"},
                ConsoleCommand::Backup,
                "x.sav",
                [](ConsoleRequest& r) {
                    // The name leaves out the folders of the port's path: /dev/ttyUSB0 is kept as
                    // typed but named ttyUSB0.
                    r.instruments = {{"/dev/ttyUSB0", "ttyUSB0", "", "x.sav"}};
                    r.speed = 57600;
                    r.monitor = "s.h86";
                    r.journal = "j.csv";
                    r.trace = r.quiet = r.force = true;
                }},
        RunCase{"RestoreWithEveryOption",
                {"restore", "--port", "COM2", "--speed", "9600", "--monitor", "s.h86", "--journal",
                 "j.csv", "--trace", "--quiet", "r.sav"},
                ConsoleCommand::Restore,
                "r.sav",
                [](ConsoleRequest& r) {
                    r.instruments = {{"COM2", "COM2", "", "r.sav"}};
                    r.speed = 9600;
                    r.monitor = "s.h86";
                    r.journal = "j.csv";
                    r.trace = r.quiet = true;
                }},
        RunCase{"ValuesJoinedByAnEqualsSign",
                {"flash", "--port=/dev/ttyS1", "--speed=19200", "--type=special", "--sector=5",
                 "--monitor=m.h86", "--journal=j.csv", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    r.instruments = {{"/dev/ttyS1", "ttyS1", "", "a.h86"}};
                    r.speed = 19200;
                    r.downloadType = kSpecialDownload;
                    r.sectors = {5};
                    r.monitor = "m.h86";
                    r.journal = "j.csv";
                }},
        RunCase{"OptionsAfterTheFile",
                {"backup", "b.sav", "--speed", "9600", "--force"},
                ConsoleCommand::Backup,
                "b.sav",
                [](ConsoleRequest& r) {
                    r.speed = 9600;
                    r.force = true;
                }},
        RunCase{"FabricationType",
                {"flash", "--type", "fabrication", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) { r.downloadType = kFactoryDownload; }},
        RunCase{"ClientSavTypeNamed",
                {"flash", "--type", "client-sav", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                {}},
        // Repeated, the sectors are kept in the order given; the first and the last sector, and
        // a number with leading zeros.
        RunCase{"SectorsRepeatedInTheirOrder",
                {"flash", "--type", "special", "--sector", "18", "--sector", "0", "--sector", "007",
                 "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    r.downloadType = kSpecialDownload;
                    // A sector is read as a number, so 007 becomes 7. A speed is not treated this
                    // way: 09600 is refused in the second table.
                    r.sectors = {18, 0, 7};
                }},
        RunCase{"FlagsRepeated",
                {"flash", "--trace", "--yes", "--trace", "--yes", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) { r.trace = r.yes = true; }},
        RunCase{"DashNameAfterTheEndOfOptions",
                {"flash", "--", "-x.h86"},
                ConsoleCommand::Flash,
                "-x.h86",
                {}},
        RunCase{"OptionNameAfterTheEndOfOptions",
                {"backup", "--quiet", "--", "--force"},
                ConsoleCommand::Backup,
                "--force",
                [](ConsoleRequest& r) { r.quiet = true; }},
        RunCase{"EndOfOptionsAfterTheFile",
                {"restore", "r.sav", "--"},
                ConsoleCommand::Restore,
                "r.sav",
                {}},
        RunCase{"LoneDashIsAFileName", {"backup", "-"}, ConsoleCommand::Backup, "-", {}},
        // The settings files' values stand where no option is given: their special type lets
        // --sector through.
        RunCase{"DefaultsFromTheSettingsFiles",
                {"flash", "--sector", "4", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    // The remembered type counts when --sector is checked: with the built-in
                    // client-sav this same option is refused. Monitor and journal do not come from
                    // the settings, so they stay as in plainRun.
                    r.instruments = {{"COM3", "COM3", "", "a.h86"}};
                    r.speed = 19200;
                    r.downloadType = kSpecialDownload;
                    r.sectors = {4};
                },
                defaultsFromSettingsFiles()},
        RunCase{"OptionsOverTheSettingsFiles",
                {"flash", "--port", "COM1", "--speed", "38400", "--type", "client-sav", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                {},
                defaultsFromSettingsFiles()},
        RunCase{"SettingsFilesForABackup",
                {"backup", "b.sav"},
                ConsoleCommand::Backup,
                "b.sav",
                [](ConsoleRequest& r) {
                    // The settings also carry the special type, yet downloadType stays
                    // kClientDownload here, as set by plainRun: a backup takes no --type and does
                    // not pick up the remembered one either.
                    r.instruments = {{"COM3", "COM3", "", "b.sav"}};
                    r.speed = 19200;
                },
                defaultsFromSettingsFiles()},
        // The n-th --instrument names the instrument on the n-th --port, wherever it stands.
        RunCase{"InstrumentOfARunOnTheRememberedPort",
                {"flash", "--instrument", "KL-2291", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    // With no --port the one identity goes to the default port, which counts as
                    // one port. A second identity would have no port to go with and is refused, as
                    // the last case of the second table shows.
                    r.instruments = {{"COM1", "COM1", "KL-2291", "a.h86"}};
                }},
        RunCase{"InstrumentsBesideTheirPorts",
                {"backup", "--port", "COM3", "--instrument", "KL-2291", "--port", "COM4",
                 "--instrument", "N° 2292", "b{port}.sav"},
                ConsoleCommand::Backup,
                "b{port}.sav",
                [](ConsoleRequest& r) {
                    // With two ports {port} is replaced in each entry's file, so COM3 gets
                    // bCOM3.sav and COM4 gets bCOM4.sav. The request's own file keeps the pattern,
                    // which is why the case gives "b{port}.sav" as its file.
                    r.instruments = {{"COM3", "COM3", "KL-2291", "bCOM3.sav"},
                                     {"COM4", "COM4", "N° 2292", "bCOM4.sav"}};
                }},
        RunCase{"InstrumentsAfterTheirPorts",
                {"backup", "--port", "COM3", "--port", "COM4", "--instrument", "KL-2291",
                 "--instrument=N° 2292", "b{port}.sav"},
                ConsoleCommand::Backup,
                "b{port}.sav",
                [](ConsoleRequest& r) {
                    // The same two entries as in the case above, though both ports now come first:
                    // the pairing goes by count, the first identity to COM3 and the second to
                    // COM4, and not by which arguments are neighbours.
                    r.instruments = {{"COM3", "COM3", "KL-2291", "bCOM3.sav"},
                                     {"COM4", "COM4", "N° 2292", "bCOM4.sav"}};
                }},
        // A batch's instruments, each with its port's name, and the image named after it; a flash
        // sends one application to all, and an image on one port keeps its name as typed.
        RunCase{"BatchImagesNamedAfterTheirPorts",
                {"restore", "--port", "com3", "--port", "/dev/ttyUSB0", "r_{port}.sav"},
                ConsoleCommand::Restore,
                "r_{port}.sav",
                [](ConsoleRequest& r) {
                    // The port keeps its spelling, com3, while its name is put in capitals and
                    // goes into the image: r_COM3.sav. A path loses its folders but keeps its
                    // case, so /dev/ttyUSB0 gives r_ttyUSB0.sav.
                    r.instruments = {{"com3", "COM3", "", "r_COM3.sav"},
                                     {"/dev/ttyUSB0", "ttyUSB0", "", "r_ttyUSB0.sav"}};
                }},
        RunCase{"BatchFlashOfOneApplication",
                {"flash", "--port", "COM1", "--port", "COM2", "a{port}.h86"},
                ConsoleCommand::Flash,
                "a{port}.h86",
                [](ConsoleRequest& r) {
                    // The braces stay in both entries: a flash does not fill in {port}, even with
                    // two ports, so the two instruments share the file a{port}.h86 as typed.
                    r.instruments = {{"COM1", "COM1", "", "a{port}.h86"},
                                     {"COM2", "COM2", "", "a{port}.h86"}};
                }},
        RunCase{"ImageOnOnePortAsTyped",
                {"backup", "--port", "COM2", "b{port}.sav"},
                ConsoleCommand::Backup,
                "b{port}.sav",
                [](ConsoleRequest& r) {
                    // One port is not a batch, so {port} is left in the name even for a backup,
                    // and the image is literally b{port}.sav.
                    r.instruments = {{"COM2", "COM2", "", "b{port}.sav"}};
                }},
        RunCase{"JournalOfTheWorkingFolder", {"journal"}, ConsoleCommand::Journal, "", {}},
        RunCase{
            "JournalOfAFile", {"journal", "ancien.csv"}, ConsoleCommand::Journal, "ancien.csv", {}},
        // The list takes no default port: without --port it lists them all.
        RunCase{"PortsListsThemAll",
                {"ports"},
                ConsoleCommand::Ports,
                "",
                {},
                defaultsFromSettingsFiles()},
        RunCase{"PortsExaminesOne",
                {"ports", "--port", "/dev/ttyUSB0"},
                ConsoleCommand::Ports,
                "",
                [](ConsoleRequest& r) { r.examinedPort = "/dev/ttyUSB0"; }},
        RunCase{"FileNamedLikeAnOptionAfterTheEndOfOptions",
                {"restore", "--", "-a.sav"},
                ConsoleCommand::Restore,
                "-a.sav",
                {}},
        // A setting the option replaces is not looked at.
        RunCase{"OptionOverridesABadSetting",
                {"backup", "--speed", "9600", "a.sav"},
                ConsoleCommand::Backup,
                "a.sav",
                [](ConsoleRequest& r) { r.speed = 9600; },
                {},
                {{"Vits_com.txt", "14400"}}},
        RunCase{"SectorUnderTheSettingsSpecialType",
                {"flash", "--sector", "12", "a.h86"},
                ConsoleCommand::Flash,
                "a.h86",
                [](ConsoleRequest& r) {
                    // The type is read from the folder before --sector is judged, here from a file
                    // holding 1. The other two settings files are absent, so COM1 and 38400 remain
                    // from plainRun.
                    r.downloadType = kSpecialDownload;
                    r.sectors = {12};
                },
                {},
                {{"type_logiciel.txt", "1"}}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Tries the five values named in the refusal text kNotInTheSpeedList; the two lists have to change
// together.
TEST(CommandLineSpeed, TakesEachSpeedOfTheSelector) {
    for (const int speed : {9600, 19200, 38400, 57600, 115200}) {
        const CommandLineOutcome outcome =
            parsed({"restore", "--speed", std::to_string(speed), "r.sav"});
        // Leaves the test at the first speed refused, as a refused line asks for no run to look
        // at; the message names the speed, since the loop gives no other hint of it.
        ASSERT_EQ(outcome.kind, CommandLineOutcome::Kind::Run) << speed << ": " << outcome.text;
        EXPECT_EQ(outcome.request.speed, speed);
    }
}

// One refused line and the text it must give, with defaults chosen the same way as for RunCase.
// There is no command field, as a line may be refused before a command is recognised: an empty
// line, or one that begins with --speed.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // The full text, program name included, with no line end after it. What was typed is repeated
    // in it after a change where needed: a control character becomes a question mark, so KL
    // followed by an escape and [2J shows as KL?[2J, and a byte that is not UTF-8 becomes the
    // replacement character, the three bytes EF BF BD. An identity of 70 letters is cut to its
    // first 64 and three dots.
    std::string line;
    SettingDefaults defaults = builtInDefaults();
    SettingsFiles settingsFiles = {};  // when given, the defaults are read from them
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

// Has a type of its own because a fixture takes one parameter type, and the refused lines carry
// other fields than the accepted ones.
class CommandLineRefusal : public testing::TestWithParam<UsageCase> {};

TEST_P(CommandLineRefusal, NamesWhatIsWrongInOneLine) {
    const UsageCase& c = GetParam();
    // Takes the same route as for accepted lines. A bad value in a settings file does not stop the
    // reading: the refusal comes from parsing, and only when the line uses the value. A backup
    // with 14400 in Vits_com.txt is refused here, but accepted in the first table once --speed
    // 9600 replaces it.
    const CommandLineOutcome outcome = parsed(c.arguments, defaultsOf(c.defaults, c.settingsFiles));
    EXPECT_EQ(outcome.kind, CommandLineOutcome::Kind::UsageError);
    // Compared whole, so the order of the checks matters when a line has more than one thing
    // wrong. "backup --journal --force" has neither a journal name nor an image, and the missing
    // value is what must be named.
    EXPECT_EQ(outcome.text, c.line);
}

// The text begins with the colon, so a case puts the option and its value in front. An empty value
// leaves a space before the colon, as in "--speed : vitesse", and a value from a settings file
// follows that file's name instead: "Vits_com.txt: 14400".
const std::string kNotInTheSpeedList =
    ": vitesse hors de la liste 9600, 19200, 38400, 57600, 115200";
// These are the words --type takes, matched with their case: Special is refused, and so is 1,
// though 1 is what type_logiciel.txt holds for the special type.
const std::string kNotInTheTypeList = ": type hors de la liste client-sav, special, fabrication";
// Both ends count: 0 and 18 are accepted in the first table, 19 and -1 are refused in the second.
// The same text answers what is no plain number, such as +3, 3a, a number with a space before it
// or an empty value, and 99999999999, which is too large for a 32-bit int.
const std::string kNotASector = ": n'est pas un secteur de 0 à 18";

// Several entries mark where one rule ends and the next begins. "--port=" is a missing value, but
// "--port" followed by an empty argument is an empty port name. In "--port --speed 9600" the next
// option is not taken as the port, which is missing, while "--speed -9600" does take -9600 and
// refuses it as a speed. After "--" nothing is an option any more, so in "flash -- --type a.h86"
// the file is --type and a.h86 is one too many.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefusal,
    testing::Values(
        // An option left without its value, and one argument too many after "--".
        UsageCase{"PortWithAnEmptyValue",
                  {"flash", "--port=", "a.h86"},
                  "kl720 flash: --port: valeur manquante"},
        UsageCase{"EmptyInstrument",
                  {"flash", "--instrument", "", "a.h86"},
                  "kl720 flash: --instrument: identité vide"},
        UsageCase{"InstrumentNotUtf8",
                  {"flash", "--instrument", "KL\xFF", "a.h86"},
                  "kl720 flash: --instrument KL\xEF\xBF\xBD: n'est pas du texte UTF-8"},
        UsageCase{"InstrumentWithAnEscapeSequence",
                  {"flash", "--instrument", "KL\x1B[2J", "a.h86"},
                  "kl720 flash: --instrument KL?[2J: contient un caractère de contrôle (fin de "
                  "ligne, tabulation...)"},
        UsageCase{"JournalWithTwoFiles",
                  {"journal", "a.csv", "b.csv"},
                  "kl720 journal: argument en trop: b.csv"},
        UsageCase{"SpeedWithAnEmptyValue",
                  {"restore", "--speed=", "r.sav"},
                  "kl720 restore: --speed: valeur manquante"},
        UsageCase{"PortTakingTheNextOption",
                  {"backup", "--port", "--speed", "9600", "a.sav"},
                  "kl720 backup: --port: valeur manquante"},
        UsageCase{"JournalTakingTheNextOptionAndNoFileLeft",
                  {"backup", "--journal", "--force"},
                  "kl720 backup: --journal: valeur manquante"},
        UsageCase{"SecondImageAfterTheEndOfOptions",
                  {"restore", "a.sav", "--", "b.sav"},
                  "kl720 restore: argument en trop: b.sav"},
        // The keeper's commands.
        UsageCase{"CompareWithOneImage",
                  {"compare", "a.sav"},
                  "kl720 compare: deux images attendues: A.sav B.sav"},
        UsageCase{"CompareWithThreeImages",
                  {"compare", "a.sav", "b.sav", "c.sav"},
                  "kl720 compare: argument en trop: c.sav"},
        UsageCase{"CheckTakesNoPort",
                  {"check", "--port", "COM2", "a.h86"},
                  "kl720 check: option inconnue: --port"},
        UsageCase{"CheckSectorUnderAnotherType",
                  {"check", "--type", "fabrication", "--sector", "3", "a.h86"},
                  "kl720 check: --sector n'est accepté qu'avec --type special (type: fabrication)"},
        UsageCase{"VerifyAsksNothingToForce",
                  {"verify", "--force", "v.sav"},
                  "kl720 verify: option inconnue: --force"},
        UsageCase{"VerifyWithoutImage", {"verify"}, "kl720 verify: fichier IMAGE.sav manquant"},
        // The command.
        UsageCase{
            "CommandInCapitals",
            {"FLASH", "a.h86"},
            "kl720: commande inconnue: FLASH (flash, backup, restore, verify, check, compare, "
            "ports ou journal)"},
        UsageCase{"UnknownOptionBeforeTheCommand",
                  {"--verbose", "flash", "a.h86"},
                  "kl720: option inconnue: --verbose (les options suivent la commande)"},
        UsageCase{"SecondCommand",
                  {"flash", "a.h86", "backup", "b.sav"},
                  "kl720 flash: argument en trop: backup"},
        // The file.
        UsageCase{"FlashAlone", {"flash"}, "kl720 flash: fichier APPLICATION.h86 manquant"},
        UsageCase{"BackupAlone", {"backup"}, "kl720 backup: fichier IMAGE.sav manquant"},
        UsageCase{"EmptyFileName", {"flash", ""}, "kl720 flash: nom de fichier vide"},
        UsageCase{"EmptyFileNameAfterTheEndOfOptions",
                  {"restore", "--", ""},
                  "kl720 restore: nom de fichier vide"},
        UsageCase{"SecondFileAfterTheEndOfOptions",
                  {"restore", "--", "a.sav", "b.sav"},
                  "kl720 restore: argument en trop: b.sav"},
        UsageCase{"OptionNameTakenAsTheFileAfterTheEndOfOptions",
                  {"flash", "--", "--type", "a.h86"},
                  "kl720 flash: argument en trop: a.h86"},
        // Options no command has, and those of another command.
        UsageCase{
            "ShortUnknownOption", {"flash", "-x", "a.h86"}, "kl720 flash: option inconnue: -x"},
        UsageCase{"AbbreviatedOption",
                  {"flash", "--po", "COM2", "a.h86"},
                  "kl720 flash: option inconnue: --po"},
        UsageCase{"VersionAfterTheCommand",
                  {"flash", "a.h86", "--version"},
                  "kl720 flash: option inconnue: --version"},
        UsageCase{"ForceIsNoFlashOption",
                  {"flash", "--force", "a.h86"},
                  "kl720 flash: option inconnue: --force"},
        UsageCase{"TypeIsNoBackupOption",
                  {"backup", "--type", "special", "a.sav"},
                  "kl720 backup: option inconnue: --type"},
        UsageCase{"SectorIsNoBackupOption",
                  {"backup", "--sector", "3", "a.sav"},
                  "kl720 backup: option inconnue: --sector"},
        UsageCase{"EraseDescriptorsIsNoBackupOption",
                  {"backup", "--erase-descriptors", "a.sav"},
                  "kl720 backup: option inconnue: --erase-descriptors"},
        UsageCase{"EraseApplicationIsNoRestoreOption",
                  {"restore", "--erase-application", "a.sav"},
                  "kl720 restore: option inconnue: --erase-application"},
        UsageCase{"YesIsNoRestoreOption",
                  {"restore", "--yes", "a.sav"},
                  "kl720 restore: option inconnue: --yes"},
        // A value left out.
        UsageCase{"PortWithoutValue",
                  {"flash", "a.h86", "--port"},
                  "kl720 flash: --port: valeur manquante"},
        UsageCase{"TypeWithoutValue", {"flash", "--type"}, "kl720 flash: --type: valeur manquante"},
        UsageCase{"MonitorWithoutValue",
                  {"backup", "a.sav", "--monitor"},
                  "kl720 backup: --monitor: valeur manquante"},
        UsageCase{"JournalWithoutValue",
                  {"restore", "a.sav", "--journal"},
                  "kl720 restore: --journal: valeur manquante"},
        UsageCase{"SectorWithoutValue",
                  {"flash", "a.h86", "--sector"},
                  "kl720 flash: --sector: valeur manquante"},
        // A value given twice.
        UsageCase{"SpeedGivenTwice",
                  {"flash", "--speed", "38400", "--speed", "9600", "a.h86"},
                  "kl720 flash: option --speed donnée plusieurs fois (une seule valeur)"},
        UsageCase{"MonitorGivenTwice",
                  {"restore", "--monitor", "a", "--monitor", "b", "r.sav"},
                  "kl720 restore: option --monitor donnée plusieurs fois (une seule valeur)"},
        UsageCase{"JournalGivenTwiceOnceWithAnEqualsSign",
                  {"backup", "--journal", "a", "--journal=b", "b.sav"},
                  "kl720 backup: option --journal donnée plusieurs fois (une seule valeur)"},
        UsageCase{"TypeGivenTwice",
                  {"flash", "--type", "special", "--type", "fabrication", "a.h86"},
                  "kl720 flash: option --type donnée plusieurs fois (une seule valeur)"},
        // Empty values.
        UsageCase{"EmptyMonitor",
                  {"flash", "--monitor", "", "a.h86"},
                  "kl720 flash: --monitor: nom de fichier vide"},
        UsageCase{
            "EmptyPortToExamine", {"ports", "--port", ""}, "kl720 ports: --port: nom de port vide"},
        UsageCase{"PortsTakesNoFile", {"ports", "a.sav"}, "kl720 ports: argument en trop: a.sav"},
        UsageCase{"EmptyJournal",
                  {"backup", "--journal", "", "a.sav"},
                  "kl720 backup: --journal: nom de fichier vide"},
        UsageCase{"EmptySpeed",
                  {"flash", "--speed", "", "a.h86"},
                  "kl720 flash: --speed " + kNotInTheSpeedList},
        // Numbers and names out of their lists.
        UsageCase{"NegativeSpeed",
                  {"flash", "--speed", "-9600", "a.h86"},
                  "kl720 flash: --speed -9600" + kNotInTheSpeedList},
        UsageCase{"SpeedWithLeadingZeros",
                  {"backup", "--speed", "09600", "a.sav"},
                  "kl720 backup: --speed 09600" + kNotInTheSpeedList},
        UsageCase{"SpeedWithADecimalPoint",
                  {"restore", "--speed", "9600.0", "a.sav"},
                  "kl720 restore: --speed 9600.0" + kNotInTheSpeedList},
        UsageCase{"TypeInCapitals",
                  {"flash", "--type", "Special", "a.h86"},
                  "kl720 flash: --type Special" + kNotInTheTypeList},
        UsageCase{"TypeAsTheSettingsFilesNumber",
                  {"flash", "--type", "1", "a.h86"},
                  "kl720 flash: --type 1" + kNotInTheTypeList},
        UsageCase{"SectorBeyondAnyNumber",
                  {"flash", "--type", "special", "--sector", "99999999999", "a.h86"},
                  "kl720 flash: --sector 99999999999" + kNotASector},
        UsageCase{"SectorWithAPlusSign",
                  {"flash", "--type", "special", "--sector", "+3", "a.h86"},
                  "kl720 flash: --sector +3" + kNotASector},
        UsageCase{"SectorWithASpace",
                  {"flash", "--type", "special", "--sector", " 3", "a.h86"},
                  "kl720 flash: --sector  3" + kNotASector},
        UsageCase{"EmptySector",
                  {"flash", "--type", "special", "--sector", "", "a.h86"},
                  "kl720 flash: --sector " + kNotASector},
        // One value per --sector: the next number is the file.
        UsageCase{"TwoSectorsAfterOneOption",
                  {"flash", "--type", "special", "--sector", "3", "4", "a.h86"},
                  "kl720 flash: argument en trop: a.h86"},
        // The special type's boxes under another type.
        UsageCase{"EraseDescriptorsUnderTheDefaultType",
                  {"flash", "--erase-descriptors", "a.h86"},
                  "kl720 flash: --erase-descriptors n'est accepté qu'avec --type special (type: "
                  "client-sav)"},
        UsageCase{"SectorUnderTheSettingsTypeReplacedByAnOption",
                  {"flash", "--type", "fabrication", "--sector", "4", "a.h86"},
                  "kl720 flash: --sector n'est accepté qu'avec --type special (type: "
                  "fabrication)",
                  defaultsFromSettingsFiles()},
        // The lines scripts depend on, as the program prints them.
        UsageCase{"NoCommand",
                  {},
                  "kl720: commande manquante: flash, backup, restore, verify, check, compare, "
                  "ports ou journal (kl720 --help)"},
        UsageCase{"UnknownCommand",
                  {"erase", "a.h86"},
                  "kl720: commande inconnue: erase (flash, backup, restore, verify, check, "
                  "compare, ports ou journal)"},
        UsageCase{"OptionBeforeTheCommand",
                  {"--speed", "9600", "backup", "a.sav"},
                  "kl720: option inconnue: --speed (les options suivent la commande)"},
        UsageCase{"FlashWithoutItsFile",
                  {"flash", "--type", "fabrication"},
                  "kl720 flash: fichier APPLICATION.h86 manquant"},
        UsageCase{"RestoreWithoutItsFile",
                  {"restore", "--quiet"},
                  "kl720 restore: fichier IMAGE.sav manquant"},
        UsageCase{"UnknownOption",
                  {"flash", "--verify", "a.h86"},
                  "kl720 flash: option inconnue: --verify"},
        UsageCase{
            "SecondFile", {"backup", "a.sav", "b.sav"}, "kl720 backup: argument en trop: b.sav"},
        UsageCase{"SpeedNotInTheList",
                  {"backup", "--speed", "14400", "a.sav"},
                  "kl720 backup: --speed 14400" + kNotInTheSpeedList},
        UsageCase{"SpeedNotANumber",
                  {"restore", "--speed", "fast", "a.sav"},
                  "kl720 restore: --speed fast" + kNotInTheSpeedList},
        UsageCase{"SpeedWithoutValue",
                  {"restore", "a.sav", "--speed"},
                  "kl720 restore: --speed: valeur manquante"},
        UsageCase{"TypeNotInTheList",
                  {"flash", "--type", "client", "a.h86"},
                  "kl720 flash: --type client" + kNotInTheTypeList},
        UsageCase{"SectorAboveTheLast",
                  {"flash", "--type", "special", "--sector", "19", "a.h86"},
                  "kl720 flash: --sector 19" + kNotASector},
        UsageCase{"SectorBelowTheFirst",
                  {"flash", "--type", "special", "--sector=-1", "a.h86"},
                  "kl720 flash: --sector -1" + kNotASector},
        UsageCase{"SectorNotANumber",
                  {"flash", "--type", "special", "--sector", "3a", "a.h86"},
                  "kl720 flash: --sector 3a" + kNotASector},
        UsageCase{"SectorWithoutSpecial",
                  {"flash", "--sector", "3", "a.h86"},
                  "kl720 flash: --sector n'est accepté qu'avec --type special (type: "
                  "client-sav)"},
        UsageCase{"EraseApplicationUnderFabrication",
                  {"flash", "--type", "fabrication", "--erase-application", "a.h86"},
                  "kl720 flash: --erase-application n'est accepté qu'avec --type special (type: "
                  "fabrication)"},
        UsageCase{
            "YesIsFlashOnly", {"backup", "--yes", "a.sav"}, "kl720 backup: option inconnue: --yes"},
        UsageCase{"ForceIsBackupOnly",
                  {"restore", "--force", "a.sav"},
                  "kl720 restore: option inconnue: --force"},
        UsageCase{"EmptyPort",
                  {"backup", "--port", "", "a.sav"},
                  "kl720 backup: --port: nom de port vide"},
        // One identity beside each port, each a name the journal can keep, none twice.
        UsageCase{"InstrumentGivenTwiceInABench",
                  {"backup", "--port", "COM1", "--instrument", "KL-2291", "--port", "COM2",
                   "--instrument", "KL-2291", "a{port}.sav"},
                  "kl720 backup: --instrument KL-2291 donnée deux fois (--port COM1 et --port "
                  "COM2)"},
        UsageCase{"FewerInstrumentsThanPorts",
                  {"flash", "--port", "COM1", "--port", "COM2", "--instrument", "KL-2291", "a.h86"},
                  "kl720 flash: --instrument: 1 identité pour 2 ports, une par --port"},
        UsageCase{"InstrumentOnTwoLines",
                  {"backup", "--instrument", "KL-2291\nKL-2292", "a.sav"},
                  "kl720 backup: --instrument KL-2291?KL-2292: contient un caractère de contrôle "
                  "(fin de ligne, tabulation...)"},
        UsageCase{
            "InstrumentTooLong",
            {"backup", "--instrument", std::string(70, 'K'), "a.sav"},
            "kl720 backup: --instrument " + std::string(64, 'K') + "...: plus de 64 caractères"},
        UsageCase{"InstrumentWithAnEmptyValue",
                  {"verify", "--instrument=", "a.sav"},
                  "kl720 verify: --instrument: valeur manquante"},
        UsageCase{"InstrumentIsNoOptionOfTheJournal",
                  {"journal", "--instrument", "KL-1"},
                  "kl720 journal: option inconnue: --instrument"},
        // The working folder's settings files, read as the program reads them: a value of theirs
        // that the line uses is checked as an option's would be, and named by its file.
        UsageCase{"EraseDescriptorsUnderTheSettingsType",
                  {"flash", "--erase-descriptors", "a.h86"},
                  "kl720 flash: --erase-descriptors n'est accepté qu'avec --type special (type: "
                  "fabrication)",
                  {},
                  {{"type_logiciel.txt", "2"}}},
        UsageCase{"SpeedSettingNotInTheList",
                  {"backup", "a.sav"},
                  "kl720 backup: Vits_com.txt: 14400" + kNotInTheSpeedList,
                  {},
                  {{"Vits_com.txt", "14400"}}},
        UsageCase{"PortSettingNotANumber",
                  {"backup", "a.sav"},
                  "kl720 backup: Port_com.txt: 'COM2' n'est pas une valeur entière correcte.",
                  {},
                  {{"Port_com.txt", "COM2"}}},
        UsageCase{"TypeSettingOutOfRange",
                  {"flash", "a.h86"},
                  "kl720 flash: type_logiciel.txt: '7' n'est pas une valeur acceptée.",
                  {},
                  {{"type_logiciel.txt", "7"}}},
        UsageCase{"TwoInstrumentsOnTheRememberedPort",
                  {"restore", "--instrument", "KL-1", "--instrument", "KL-2", "a.sav"},
                  "kl720 restore: --instrument: 2 identités pour 1 port (le port par défaut), une "
                  "par --port",
                  {},
                  {{"Port_com.txt", "3"}}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Help wherever it stands, even before a wrong option; the version only before the command.
TEST(CommandLineHelp, IsPrintedForTheWholeLineOrTheCommandNamed) {
    // A line that must print help: what the text starts with, a piece it must contain and, for a
    // command's own help, a piece it must not contain. Short pieces keep the cases valid when the
    // rest of the wording changes.
    struct Case {
        std::vector<std::string> arguments;
        const char* begins;
        const char* lists;
        const char* leavesOut;  // an option of another command; the whole line's help has all
    };
    // Help wins over what else is wrong on the line: "flash --help a.h86 --bogus" prints in spite
    // of --bogus, and "backup -h --bogus" prints without an image as well. Before the command the
    // text is that of the whole program, after it that of the command.
    const Case cases[] = {
        {{"-h"}, "kl720: programmation de la flash", "--force", nullptr},
        {{"--help"}, "kl720: programmation de la flash", "--erase-application", nullptr},
        {{"flash", "--help"}, "programme la flash du KL720", "--sector", "--force"},
        {{"flash", "--help", "a.h86", "--bogus"},
         "programme la flash du KL720",
         "--yes",
         "--force"},
        {{"backup", "-h", "--bogus"}, "sauvegarde les 8192 octets", "--force", "--type"},
        {{"restore", "a.sav", "--help"}, "réécrit dans le KL720", "IMAGE.sav", "--force"},
        {{"verify", "--help"}, "compare les données du KL720", "IMAGE.sav", "--force"},
        {{"check", "--help"}, "vérifie un fichier .h86", "--strict", "--port"},
        {{"compare", "--help"}, "compare deux images .sav", "B.sav", "--port"},
        // The ports as this system names them.
        {{"--help"}, "kl720: programmation de la flash", "sinon /dev/ttyS(n-1).", nullptr},
    };
    for (const Case& c : cases) {
        const std::string line = testing::PrintToString(c.arguments);
        const CommandLineOutcome outcome = parsed(c.arguments);
        ASSERT_EQ(outcome.kind, CommandLineOutcome::Kind::Print) << line << ": " << outcome.text;
        // rfind with position 0 can match nowhere but at the very start, so this asks whether the
        // text begins with the piece, without searching the rest of it as find would.
        EXPECT_EQ(outcome.text.rfind(c.begins, 0), 0u) << line << "\n" << outcome.text;
        EXPECT_NE(outcome.text.find(c.lists), std::string::npos) << line << "\n" << outcome.text;
        // The whole line's help lists the options of the commands together, so its cases give a
        // null pointer, and find must not be called with one. For flash the piece is --force,
        // which belongs to backup.
        if (c.leavesOut != nullptr) {
            EXPECT_EQ(outcome.text.find(c.leavesOut), std::string::npos) << line;
        }
    }
    // Compared whole, line end included, so a change of version number has to be made here too.
    // After a command the same word is refused as an unknown option, which the second table
    // covers.
    const CommandLineOutcome version = parsed({"--version"});
    EXPECT_EQ(version.kind, CommandLineOutcome::Kind::Print);
    EXPECT_EQ(version.text, "kl720 2.0\n");
}

}  // namespace
}  // namespace kl720
