/*
 * Runs the settings code on real files in a temporary folder, and the port selectors on two
 * pseudo-terminals linked there as COM1 and COM2. A setting goes from its file to the selector's
 * text, then through integer conversion into the line choices; a pick goes the other way, into the
 * file and the open port. Failures arrive as StandardError exceptions, whose French texts are
 * compared in full. The later tests pin the order of saving, closing and converting, because that
 * order decides which port is left open after a failure.
 */
#include "settings/settings_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "settings/line_selectors.h"
#include "settings/standard_error.h"
#include "tests/support/pty_peer.h"
#include "tests/support/recording_boxes.h"

namespace kl720 {
namespace {

using test::RecordingBoxes;
using test::TempFolder;

// Binary mode keeps line ends visible to the comparison. A file that cannot be opened yields an
// empty string, so a missing file shows up as a mismatch in the caller.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the content is in the file before
// the next line of a test reads it. An existing file is overwritten.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Turns a thrown StandardError into its text. A step that succeeds gives a marker that matches
// none of the expected texts, so a missing error fails the test; other exceptions pass through.
std::string standardErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const StandardError& e) {
        return e.text();
    }
    return "(no error)";
}

// Stands in for the window's two selectors: what the code shows can be read back, and a test can
// set the texts directly as if the user had chosen them.
class RecordingSelectors : public LineSelectors {
  public:
    void showPort(std::string_view text, int item) override {
        port = text;
        portItem = item;
    }
    void showSpeed(std::string_view text, int item) override {
        speed = text;
        speedItem = item;
    }
    std::string portText() const override { return port; }
    std::string speedText() const override { return speed; }
    std::string port, speed;
    // -2 means never shown: it differs from list positions, which start at 0, and from the -1
    // expected for a text that is not in the list.
    int portItem = -2, speedItem = -2;
};

// Each reader must also write its own default file, so the files are checked only after all four
// have run. The contents are compared exactly, and a trailing line end would fail.
TEST(Settings, FirstStartInAnEmptyFolderWritesTheDefaultsWithoutLineEnds) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::FlashTerminal, folder.path());
    RecordingSelectors selectors;
    LineChoices choices;
    readPortSetting(files, selectors, choices);
    readSpeedSetting(files, selectors, choices);
    EXPECT_EQ(readDownloadType(files), 0);
    EXPECT_EQ(readLastFile(files), folder.path() + "/KL760.h86");

    EXPECT_EQ(contentOf(folder.file("Port_com.txt")), "1");
    EXPECT_EQ(contentOf(folder.file("Vits_com.txt")), "38400");
    EXPECT_EQ(contentOf(folder.file("type_logiciel.txt")), "0");
    EXPECT_EQ(contentOf(folder.file("Nameh86.txt")), folder.path() + "/KL760.h86");
    EXPECT_EQ(selectors.port, "COM1");
    EXPECT_EQ(selectors.portItem, 0);
    EXPECT_EQ(selectors.speed, "38400");
    EXPECT_EQ(selectors.speedItem, 2);
    EXPECT_EQ(choices.portNumber, 1);
    EXPECT_EQ(choices.speed, 38400);
}

// The same readLastFile call must follow the program given to forProgram: the backup tool has its
// own settings file and its own default name.
TEST(Settings, TheBackupToolKeepsItsLastFileInNamesave) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::BackupTool, folder.path());
    EXPECT_EQ(readLastFile(files), folder.path() + "/KL720.sav");
    EXPECT_EQ(contentOf(folder.file("Namesave.txt")), folder.path() + "/KL720.sav");
    EXPECT_EQ(files.stage3File, folder.path() + "/Sauv_720.h86");
}

TEST(Settings, ReadsTheValueUpToTheFirstLineEnd) {
    TempFolder folder;
    for (const char* content : {"2\r\n", "2\n", "2", "2\r\nrest"}) {
        writeFile(folder.file("v.txt"), content);
        // The default passed is 9, so a reader that fell back to it instead of parsing the file
        // would be noticed.
        EXPECT_EQ(loadSetting(folder.file("v.txt"), "9"), "2") << content;
    }
}

TEST(Settings, DownloadTypeKeepsItsLow8Bits) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::FlashTerminal, folder.path());
    // 256 is 100h, whose low 8 bits are 0; -1 has all bits set, which leaves 255. The value 7
    // comes back unchanged.
    const std::pair<const char*, int> cases[] = {{"256", 0}, {"-1", 255}, {"2", 2}, {"7", 7}};
    for (const auto& [text, type] : cases) {
        writeFile(files.typeFile, text);
        EXPECT_EQ(readDownloadType(files), type) << text;
    }
}

TEST(Settings, ANonNumberGivesTheConversionReportAfterTheSelectorShowsIt) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::BackupTool, folder.path());
    writeFile(files.portFile, "x1");
    RecordingSelectors selectors;
    LineChoices choices;
    // The text must reach the selector before the conversion throws, so the bad value stays
    // visible: x1 is shown as COMx1 with no list item selected.
    EXPECT_EQ(standardErrorOf([&] { readPortSetting(files, selectors, choices); }),
              "'x1' n'est pas une valeur entière correcte.");
    EXPECT_EQ(selectors.port, "COMx1");
    EXPECT_EQ(selectors.portItem, -1);

    writeFile(files.speedFile, "");
    EXPECT_EQ(standardErrorOf([&] { readSpeedSetting(files, selectors, choices); }),
              "'' n'est pas une valeur entière correcte.");
}

TEST(Settings, IntegerConversionTakesDecimalDigitsOnly) {
    // One leading sign or a leading space is accepted. 2147483647 is the largest 32-bit int, and
    // the refused list has the next number up, which must be reported and not wrap.
    const std::pair<const char*, int> good[] = {{"0", 0},    {"115200", 115200},
                                                {"-1", -1},  {"+4", 4},
                                                {" 12", 12}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : good) {
        EXPECT_EQ(toInteger(text), value) << text;
    }
    for (const char* bad : {"", " ", "12 ", "1a", "COM1", "2147483648", "+-1", "0x10"}) {
        EXPECT_EQ(standardErrorOf([bad] { toInteger(bad); }),
                  "'" + std::string(bad) + "' n'est pas une valeur entière correcte.")
            << bad;
    }
}

// The content is read again after the refusal, since a save that emptied the file before failing
// would lose the setting.
TEST(Settings, AReadOnlyFileReadsButRefusesASaveAndKeepsItsContent) {
    TempFolder folder;
    const std::string path = folder.file("Port_com.txt");
    writeFile(path, "3");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(loadSetting(path, "1"), "3");
    EXPECT_EQ(standardErrorOf([&] { saveSetting(path, "2"); }), "Accès au fichier refusé.");
    EXPECT_EQ(contentOf(path), "3");
}

TEST(Settings, ASaveReplacesTheWholeContentAndLeavesNothingBeside) {
    TempFolder folder;
    const std::string path = folder.file("Nameh86.txt");
    // The old value is longer than the new one, so a write that did not cut the file would leave
    // the tail of the old path behind.
    writeFile(path, "/a/much/longer/previous/path/KL760.h86\r\n");
    saveSetting(path, "/b.h86");
    EXPECT_EQ(contentOf(path), "/b.h86");
    EXPECT_FALSE(fileExists(path + ".new"));
}

TEST(Settings, ASaveIntoAMissingFolderReportsTheMissingFile) {
    EXPECT_EQ(standardErrorOf([] { saveSetting("/nonexistent-kl720/Port_com.txt", "1"); }),
              "Fichier introuvable.");
}

TEST(Settings, FileExistsNeedsANameAndAReadableFile) {
    TempFolder folder;
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists(folder.file("missing.sav")));
    EXPECT_FALSE(fileExists(folder.path() + "/missing/x"));
    writeFile(folder.file("KL720.sav"), "");
    EXPECT_TRUE(fileExists(folder.file("KL720.sav")));
}

TEST(StandardErrorText, MapsTheSystemsFailuresToTheirFrenchTexts) {
    // Two different causes, no permission and a read-only filesystem, share one text. EIO has no
    // wording of its own here and is reported by its number, 5.
    const std::pair<int, const char*> cases[] = {
        {EACCES, "Accès au fichier refusé."},
        {EROFS, "Accès au fichier refusé."},
        {ENOSPC, "Disque plein."},
        {ENAMETOOLONG, "Nom de fichier incorrect."},
        {EMFILE, "Trop de fichiers ouverts."},
        {ENOENT, "Fichier introuvable."},
        {EIO, "Erreur E/S 5."},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(fileFailure(code).text(), text) << code;
    }
    EXPECT_EQ(readPastEndOfFile().text(), "Lecture au-delà de la fin de fichier.");
}

// Members are built in the order they are declared: folder has to precede files and port, and
// ticks and boxes have to precede port, which is constructed from them. Destruction runs
// backwards, so the port goes before the terminals it may have open. The links are made in the
// constructor body, before a test can open a port.
class Selectors : public ::testing::Test {
  protected:
    Selectors()
        : files(WorkingFiles::forProgram(Program::FlashTerminal, folder.path())),
          port(ticks, boxes, folder.path()) {
        com1.linkAsPort(folder.path(), 1);
        com2.linkAsPort(folder.path(), 2);
    }
    TempFolder folder;
    WorkingFiles files;
    sim::PseudoTerminal com1, com2;
    SystemTick ticks;
    RecordingBoxes boxes;
    SerialPort port;
};

TEST_F(Selectors, APortPickSavesThenReopensAtTheRememberedSpeed) {
    openRememberedPort(port, LineChoices{1, 9600});
    // The first opening used 9600, so finding 57600 on COM2 proves that the speed came from the
    // choices passed to the pick, not from the port's earlier state.
    pickPort("COM2", files, port, LineChoices{1, 57600});
    EXPECT_EQ(contentOf(files.portFile), "2");
    EXPECT_EQ(port.openPortNumber(), 2);
    EXPECT_EQ(com2.lineSettings().bitsPerSecond, 57600u);
    EXPECT_EQ(com2.lineSettings().stopBits, 2u);
    EXPECT_TRUE(boxes.shown.empty());
}

// Saving has to come before the old port is closed: when it throws, COM1 is still open and the
// user keeps a working line.
TEST_F(Selectors, APortPickWhoseSaveFailsKeepsTheOldPortOpen) {
    openRememberedPort(port, LineChoices{1, 9600});
    // The file is created first so that there is something to make read-only.
    writeFile(files.portFile, "1");
    ASSERT_EQ(::chmod(files.portFile.c_str(), 0444), 0);
    EXPECT_EQ(standardErrorOf([&] {
                  pickPort("COM2", files, port, LineChoices{1, 9600});
              }),
              "Accès au fichier refusé.");
    EXPECT_EQ(port.openPortNumber(), 1);
    EXPECT_TRUE(port.isOpen());
}

// Unlike a port pick, this acts on the open port directly and updates the choices it is given, as
// well as the file.
TEST_F(Selectors, ASpeedPickChangesTheOpenPortThenSaves) {
    openRememberedPort(port, LineChoices{1, 38400});
    LineChoices choices{1, 38400};
    com1.writeByte(0x5A);  // still there after the pick: the port was not reopened
    pickSpeed("9600", files, port, choices);
    EXPECT_EQ(com1.lineSettings().bitsPerSecond, 9600u);
    EXPECT_EQ(choices.speed, 9600);
    EXPECT_EQ(contentOf(files.speedFile), "9600");
    // Starts at 0 so that 5Ah can only have come from the line.
    std::uint8_t byte = 0;
    EXPECT_TRUE(port.readByte(byte));
    EXPECT_EQ(byte, 0x5A);
}

TEST_F(Selectors, ReopeningFromTheSelectorsUsesWhatTheyShowNow) {
    // Opened with a port and a speed that both differ from the selectors' texts, so a reopening
    // that reused the remembered choices would fail the checks below.
    openRememberedPort(port, LineChoices{1, 38400});
    RecordingSelectors selectors;
    selectors.port = "COM2";
    selectors.speed = "115200";
    reopenPortFromSelectors(port, selectors);
    EXPECT_EQ(port.openPortNumber(), 2);
    EXPECT_EQ(com2.lineSettings().bitsPerSecond, 115200u);

    // The COM prefix is taken off before conversion, which is why the error quotes x alone. Here
    // the port is closed first, so a bad text leaves no port open, in contrast to a failed save in
    // a port pick.
    selectors.port = "COMx";
    EXPECT_EQ(standardErrorOf([&] { reopenPortFromSelectors(port, selectors); }),
              "'x' n'est pas une valeur entière correcte.");
    EXPECT_FALSE(port.isOpen()) << "closed before the text was converted";
}

}  // namespace
}  // namespace kl720
