/*
 * Checks how the remembered port, speed, download type and last file are read from small text
 * files, and how a pick or a reopening carries them to a port. The Settings tests need a temporary
 * folder and a RecordingSelectors, which keeps what it was last shown and gives it back as the
 * selectors' text. The Selectors fixture adds a port played in memory and boxes that record their
 * notices. What the tests pin down is mostly order: whether a file is saved, the port closed or a
 * text converted before or after the neighbouring step, since that decides what state a failure
 * leaves behind.
 */
#include "line_setup/line_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doubles/recording_boxes.h"
#include "doubles/temp_folder.h"
#include "line_setup/port_opening.h"
#include "system/paths.h"
#include "system/remembered_choices.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "tests/support/scripted_port.h"
#include "tests/support/standard_error_of.h"

namespace kl720 {
namespace {

using test::readText;
using test::RecordingBoxes;
using test::standardErrorOf;
using test::TempFolder;
using test::writeText;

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
    // -2 is neither a list position nor the -1 given for a text outside the list, so a selector
    // that was never shown anything can be told from both.
    int portItem = -2, speedItem = -2;
};

TEST(Settings, FirstStartInAnEmptyFolderWritesTheDefaultsWithoutLineEnds) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::FlashTerminal, folder.path());
    RecordingSelectors selectors;
    LineChoices choices;
    // The folder is empty, so each read falls back to its default and also writes it. The files
    // are compared whole further down, which means a trailing line end would fail the test.
    readPortSetting(files, selectors, choices);
    readSpeedSetting(files, selectors, choices);
    EXPECT_EQ(readDownloadType(files), 0);
    EXPECT_EQ(readLastFile(files), joinPath(folder.path(), "KL760.h86"));

    EXPECT_EQ(readText(folder.file("Port_com.txt")), "1");
    EXPECT_EQ(readText(folder.file("Vits_com.txt")), "38400");
    EXPECT_EQ(readText(folder.file("type_logiciel.txt")), "0");
    EXPECT_EQ(readText(folder.file("Nameh86.txt")), joinPath(folder.path(), "KL760.h86"));
    EXPECT_EQ(selectors.port, "COM1");
    EXPECT_EQ(selectors.portItem, 0);
    EXPECT_EQ(selectors.speed, "38400");
    // Items count from zero: 38400 is the third speed in the list, as COM1 is the first port.
    EXPECT_EQ(selectors.speedItem, 2);
    EXPECT_EQ(choices.portNumber, 1);
    EXPECT_EQ(choices.speed, 38400);
}

TEST(Settings, TheBackupToolKeepsItsLastFileInNamesave) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::BackupTool, folder.path());
    EXPECT_EQ(readLastFile(files), joinPath(folder.path(), "KL720.sav"));
    EXPECT_EQ(readText(folder.file("Namesave.txt")), joinPath(folder.path(), "KL720.sav"));
    EXPECT_EQ(files.stage3File, joinPath(folder.path(), "Sauv_720.h86"));
}

TEST(Settings, DownloadTypeKeepsItsLow8Bits) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::FlashTerminal, folder.path());
    // 256 is 100h, whose low byte is 00h, and -1 has all bits set, which leaves FFh, or 255. The 7
    // comes back unchanged: the read does not hold the value to a list of types.
    const std::pair<const char*, int> cases[] = {{"256", 0}, {"-1", 255}, {"2", 2}, {"7", 7}};
    for (const auto& [text, type] : cases) {
        writeText(files.typeFile, text);
        EXPECT_EQ(readDownloadType(files), type) << text;
    }
}

TEST(Settings, ANonNumberGivesTheConversionReportAfterTheSelectorShowsIt) {
    TempFolder folder;
    const WorkingFiles files = WorkingFiles::forProgram(Program::BackupTool, folder.path());
    // The text goes to the selector as it stands, giving "COMx1" with item -1, before the
    // conversion fails. The user therefore sees the bad value that the report is about.
    writeText(files.portFile, "x1");
    RecordingSelectors selectors;
    LineChoices choices;
    EXPECT_EQ(standardErrorOf([&] { readPortSetting(files, selectors, choices); }),
              "'x1' n'est pas une valeur entière correcte.");
    EXPECT_EQ(selectors.port, "COMx1");
    EXPECT_EQ(selectors.portItem, -1);

    // An empty file is not treated like an absent one: no default is put in, and the empty text
    // itself fails to convert.
    writeText(files.speedFile, "");
    EXPECT_EQ(standardErrorOf([&] { readSpeedSetting(files, selectors, choices); }),
              "'' n'est pas une valeur entière correcte.");
}

// The selectors' steps on a port played in memory.
class Selectors : public ::testing::Test {
  protected:
    // The paths are built from folder.path(), so folder has to stay declared ahead of files;
    // members are initialised in declaration order. The same holds for clock, which port is built
    // on.
    Selectors() : files(WorkingFiles::forProgram(Program::FlashTerminal, folder.path())) {}

    TempFolder folder;
    WorkingFiles files;
    test::FakeTick clock;
    test::ScriptedPort port{clock};
    RecordingBoxes boxes;
};

TEST_F(Selectors, TheRememberedPortFallsBackToCom1WithOneNotice) {
    // The refusal covers one open only. Port 3 is refused, then the fallback to port 1 goes
    // through, which is why a single notice is expected.
    port.refuseNextOpen = OpenFailure::NoSuchPort;
    openRememberedPort(port, LineChoices{3, 19200}, boxes);
    EXPECT_EQ(port.openPortNumber(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "notice");
    EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(boxes.shown[0].caption, "ERROR");
    EXPECT_FALSE(boxes.shown[0].errorIcon);
    // The fallback changes the port number but keeps the remembered speed.
    EXPECT_EQ(port.baudRate, 19200u);
}

TEST_F(Selectors, APortNumberOutOfRangeIsAPortThatCannotBeOpened) {
    // 0 and 256 are numbers a careless range check could let through, and the last is the smallest
    // 32-bit integer, which toInteger has to convert without a failure of its own.
    for (const char* value : {"0", "-1", "256", "-2147483648"}) {
        SCOPED_TRACE(value);
        boxes.shown.clear();
        port.close();
        openPortOrNotify(port, toInteger(value), boxes);
        EXPECT_FALSE(port.isOpen());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
    }
    // The count covers all four values, so it shows that the number is turned down before any open
    // is attempted.
    EXPECT_EQ(port.opens, 0) << "no device was tried";
}

TEST_F(Selectors, APortPickSavesThenReopensAtTheRememberedSpeed) {
    openRememberedPort(port, LineChoices{1, 9600}, boxes);
    // The port comes from the picked text and the speed from the choices: the 1 in LineChoices is
    // ignored in favour of COM2, and 57600 replaces the 9600 the port was running at.
    pickPort("COM2", files, port, LineChoices{1, 57600}, boxes);
    EXPECT_EQ(readText(files.portFile), "2");
    EXPECT_EQ(port.openPortNumber(), 2);
    EXPECT_EQ(port.opens, 2);
    EXPECT_EQ(port.baudRate, 57600u);
    EXPECT_EQ(port.parity, kParityNone);
    EXPECT_EQ(port.byteSize, 8);
    EXPECT_EQ(port.stopBits, kStopBitsTwo);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Selectors, APortPickWhoseSaveFailsKeepsTheOldPortOpen) {
    openRememberedPort(port, LineChoices{1, 9600}, boxes);
    writeText(files.portFile, "1");
    // Read-only mode makes the save fail. Root ignores these permission bits, so the test has to
    // run as an ordinary user.
    ASSERT_EQ(::chmod(files.portFile.c_str(), 0444), 0);
    EXPECT_EQ(standardErrorOf([&] {
                  pickPort("COM2", files, port, LineChoices{1, 9600}, boxes);
              }),
              "Accès au fichier refusé.");
    // The save comes before the old port is closed, so its failure leaves port 1 untouched and
    // usable.
    EXPECT_EQ(port.openPortNumber(), 1);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(Selectors, ASpeedPickChangesTheOpenPortThenSaves) {
    openRememberedPort(port, LineChoices{1, 38400}, boxes);
    // A named variable is needed here because pickSpeed stores the new speed in the choices it is
    // given.
    LineChoices choices{1, 38400};
    pickSpeed("9600", files, port, choices);
    EXPECT_EQ(port.baudRate, 9600u);
    EXPECT_EQ(port.opens, 1) << "the port was not reopened";
    EXPECT_EQ(choices.speed, 9600);
    EXPECT_EQ(readText(files.speedFile), "9600");
}

TEST_F(Selectors, ReopeningFromTheSelectorsUsesWhatTheyShowNow) {
    openRememberedPort(port, LineChoices{1, 38400}, boxes);
    RecordingSelectors selectors;
    // Both values differ from the COM1 and 38400 in use, so neither can pass by being left over.
    selectors.port = "COM2";
    selectors.speed = "115200";
    reopenPortFromSelectors(port, selectors, boxes);
    EXPECT_EQ(port.openPortNumber(), 2);
    EXPECT_EQ(port.baudRate, 115200u);
    EXPECT_EQ(port.stopBits, kStopBitsTwo);

    selectors.port = "COMx";
    EXPECT_EQ(standardErrorOf([&] { reopenPortFromSelectors(port, selectors, boxes); }),
              "'x' n'est pas une valeur entière correcte.");
    // The selectors now hold a text that cannot be converted, and the port was closed first. After
    // this failure the caller holds no open port, unlike a port pick whose save fails.
    EXPECT_FALSE(port.isOpen()) << "closed before the text was converted";
}

// A USB adapter pulled out and plugged in again: the run on the port held finds it gone and opens
// it again as the selectors show it; a port that still works is kept as it is.
TEST_F(Selectors, APortTheSystemReportsGoneIsReopenedFromTheSelectors) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "working");
        port.close();
        openRememberedPort(port, LineChoices{1, 38400}, boxes);
        // Taken after the opening above, so the difference counts only what reopenPortIfGone does.
        const int opensBefore = port.opens;
        port.gone = gone;
        RecordingSelectors selectors;
        selectors.port = "COM1";
        // The selectors show another speed than the port runs at. The baud rate then tells the two
        // cases apart: 115200 after a reopening, 38400 when the port was kept.
        selectors.speed = "115200";
        reopenPortIfGone(port, selectors, boxes);
        EXPECT_TRUE(port.isOpen());
        EXPECT_FALSE(port.heldPortGone());
        EXPECT_EQ(port.opens - opensBefore, gone ? 1 : 0);
        EXPECT_EQ(port.baudRate, gone ? 115200u : 38400u);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

}  // namespace
}  // namespace kl720
