/*
 * Runs the flash programming against a scripted instrument and checks what the operator sees, what
 * reaches the line and what ends up in the flash. A test first writes the application file,
 * selects sectors and sets any faults and box answers, because the run takes them as they stand
 * when it starts. It then starts the run directly, from the menu or from the button. Afterwards it
 * reads the recorded boxes and panel events, the port's writes and the instrument's phase, which
 * together tell a completed run from one that stopped early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <utility>

#include "flashloader/transfer_handlers.h"
#include "system/standard_error.h"
#include "tests/flashloader/scripted_flash_bench.h"

namespace kl720::test {
namespace {

using sim::Step;

// Eight different bytes, so a shifted or swapped byte shows up in the flash comparison.
const Bytes kEight = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Lb_adresse_ecrit as the run changed it, in order.
std::vector<std::string> addressHistory(const RecordingFlashPanel& panel) {
    std::vector<std::string> shown;
    for (const std::string& event : panel.events) {
        // A match at position 0 only, so this keeps the events that begin with "address". Repeated
        // values stay in the list, which lets the tests count the label's changes.
        if (event.rfind("address", 0) == 0) {
            shown.push_back(event);
        }
    }
    return shown;
}

// The flash programming run against the scripted instrument on the fake clock.
using FlashRunBehaviour = ScriptedFlashBench;

// The label starts at 0, shows data and page records in hexadecimal padded to five places, then
// repeats the last data address in decimal: FFFF0h is 1048560. Page 10h and its data leave no
// trace, since 100000h lies past the end of the flash.
TEST_F(FlashRunBehaviour, AddressLabelShowsEachSentRecordInHexadecimalAndTheLastInDecimal) {
    writeApplication(recordLine(0x00, 0x8000, kEight) +               // 08000h
                     recordLine(0x02, 0, {0x10, 0x00}) +              // page 1
                     recordLine(0x00, 0xA2B0, kEight) +               // 1A2B0h
                     recordLine(0x04, 0, {0x00, 0x10}) +              // page 10h: beyond the flash
                     recordLine(0x00, 0x0000, kEight) +               // 100000h: never sent
                     recordLine(0x04, 0, {0x00, 0x0F}) +              // page Fh
                     recordLine(0x00, 0xFFF0, kEight) + kEndOfFile);  // FFFF0h
    const Selection selected = selectionFor(kFactoryDownload);
    select(selected);
    runFromMenu();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(addressHistory(panel),
              (std::vector<std::string>{"address: 0", "address:  8000", "address: 10000",
                                        "address: 1A2B0", "address: F0000", "address: FFFF0",
                                        "address: 1048560"}));
    for (int n = 0; n < kSectorCount; ++n) {
        // Sector 3 holds 08000h, sector 4 holds page 1 and 1A2B0h, and sector 18 holds page Fh.
        // Row 0 stays unpainted although the end record carries offset 0.
        const bool painted = n == 3 || n == 4 || n == 18;
        EXPECT_EQ(panel.rows[static_cast<std::size_t>(n)].colour, painted ? kLightRed : kButtonFace)
            << n;
    }
    Content content;
    // The bytes for 100000h are left out, so the comparison also fails if they wrap round to the
    // start of the flash.
    for (std::uint32_t base : {0x8000u, 0x1A2B0u, 0xFFFF0u}) {
        for (std::uint32_t i = 0; i < kEight.size(); ++i) {
            content[base + i] = kEight[i];
        }
    }
    EXPECT_TRUE(flashAfterRun() == expectedFlash(selected, content));
    EXPECT_EQ(complaints(), std::vector<std::string>{});
}

TEST_F(FlashRunBehaviour, AFileOfOnlyTheEndRecordSendsItAndReadsNothing) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.rows[0].colour, kLightRed);
    // The first 0 is the starting value and the second the closing decimal, which stays 0 because
    // no data record was sent.
    EXPECT_EQ(addressHistory(panel), (std::vector<std::string>{"address: 0", "address: 0"}));
    const Bytes& got = receivedByMonitor();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 0x01);
    // The end goes out as a single byte in a write of its own.
    EXPECT_EQ(port.writes().back(), Bytes{0x01});
    EXPECT_EQ(instrument.phase(), ScriptedInstrument::Phase::Finished);
    EXPECT_EQ(complaints(), std::vector<std::string>{});
}

TEST_F(FlashRunBehaviour, WithNoSectorSelectedEverySectorGetsItsPlainNumberAndOnlyTheEndIsSent) {
    writeApplication(sim::sampleApplicationContent());
    select(Selection{});
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    // The whole exchange with the monitor: 06h first, then each sector number without bit 7
    // because none is selected, then 01h for the end. A data record sent by mistake would appear
    // between the last sector number and 01h.
    Bytes expected = {0x06};
    for (std::uint8_t n = 0; n < kSectorCount; ++n) {
        expected.push_back(n);
    }
    expected.push_back(0x01);
    EXPECT_EQ(instrument.phase(), ScriptedInstrument::Phase::Finished);
    EXPECT_EQ(receivedByMonitor(), expected);
    // Rows 0 and 9 turn blue because records of the file fall there in unselected sectors; row 7
    // has no record and keeps its colour.
    EXPECT_EQ(panel.rows[0].colour, kLightBlue);
    EXPECT_EQ(panel.rows[9].colour, kLightBlue);
    EXPECT_EQ(panel.rows[7].colour, kButtonFace);
    EXPECT_EQ(addressHistory(panel).size(), 2u);  // "0" at the start, the decimal at the end
    // With no sector selected, the expected image is the untouched pattern throughout.
    EXPECT_TRUE(flashAfterRun() == expectedFlash(Selection{}, {}));
}

// The state shown follows bit 7 of the answer, not the selection. Sector 3 was to be erased but
// answers 03h, so it reads as unprotected; sector 9 was not, but answers 89h (80h + 9), so it
// reads as erased. Neither stops the run. Sector 4 has no fault and serves as the comparison.
TEST_F(FlashRunBehaviour, EraseAnswersAreTakenAsTheInstrumentGivesThem) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    instrument.faults = {faultAt(Step::EraseAnswer, 3).wrong(0x03),   // selected, plain
                         faultAt(Step::EraseAnswer, 9).wrong(0x89)};  // unselected, erased
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.sectorStates[3].text, " non protégé ");
    EXPECT_EQ(panel.sectorStates[9].text, " effacé ");
    EXPECT_EQ(panel.sectorStates[9].colour, kLightYellow);
    EXPECT_EQ(panel.sectorStates[4].text, " effacé ");
}

// One answer of a flash run held back on the fake clock: taken within its limit, refused beyond
// it (a wait may overrun its limit by one 40 ms read, so "beyond" means by more than that).
struct LimitCase {
    const char* name;
    Fault fault;
    const char* text;  // the failure's text, or none when the run completes
    const char* caption;
};

// gtest finds this by the argument's type and prints the case name in a failure instead of the raw
// bytes of the structure.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerLimit : public ScriptedFlashBench, public testing::WithParamInterface<LimitCase> {};

TEST_P(AnswerLimit, IsKeptToTheMillisecondOfTheFakeClock) {
    const LimitCase& c = GetParam();
    // One data record is enough: it gives the write a frame whose reply the last two cases can
    // hold back.
    writeApplication(recordLine(0x00, 0x8000, kEight) + kEndOfFile);
    select(selectionFor(kFactoryDownload));
    instrument.faults = {c.fault};
    runFromMenu();
    // A null text marks a case whose answer is still in time, so the run must complete without a
    // box.
    if (c.text == nullptr) {
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
        EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
        // The factory selection includes sector 11, whose longer limit some cases use up to the
        // last millisecond.
        EXPECT_EQ(panel.sectorStates[11].text, " effacé ");
        EXPECT_EQ(instrument.phase(), ScriptedInstrument::Phase::Finished);
    } else {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        EXPECT_NE(panel.transfer.text, " Ecriture terminée ");
    }
    // Applies to both branches: a refused answer must also leave the selectors enabled and the
    // port closed.
    expectEndSteps();
}

// These texts are compared character for character with the boxes, accents and the inner double
// quote included.
const char* const kComm = "Défaut de communication";
const char* const kEraseCase0 = "Fin d\"effacement bloc 0: Réponse non recue ou incorrecte";
const char* const kEraseCase10 = "Fin d\"effacement bloc 10: Réponse non recue ou incorrecte";
const char* const kEraseCase11 = "Fin d\"effacement bloc 11: Réponse non recue ou incorrecte";
const char* const kNoChecksum = "Checksum non reçue ou incorrecte";

// Cases come in pairs around a limit. The late one is 100 ms over, as in 5000 and 5100, well past
// the 40 ms by which a wait may overrun; a delay such as 5020 could go either way. A changed limit
// needs both of its cases moved.
INSTANTIATE_TEST_SUITE_P(
    Limits, AnswerLimit,
    testing::Values(
        LimitCase{"MonitorFrameAt5000ms", faultAt(Step::LoaderFrameReply, 0).late(5000), nullptr,
                  nullptr},
        LimitCase{"MonitorFrameAt5100ms", faultAt(Step::LoaderFrameReply, 0).late(5100),
                  kNoChecksum, "Défaut de données en bootstrap 3"},
        LimitCase{"UnprotectAt2000ms", faultAt(Step::UnprotectAnswer).late(2000), nullptr, nullptr},
        LimitCase{"UnprotectAt2100ms", faultAt(Step::UnprotectAnswer).late(2100),
                  "Fin de deprotection: Caractère ACK non recu ou incorrect", kComm},
        LimitCase{"Sector0At5000ms", faultAt(Step::EraseAnswer, 0).late(5000), nullptr, nullptr},
        LimitCase{"Sector0At5100ms", faultAt(Step::EraseAnswer, 0).late(5100), kEraseCase0, kComm},
        // sector 11 alone has the longer limit: 9 s is too late for sector 10
        LimitCase{"Sector10At9000ms", faultAt(Step::EraseAnswer, 10).late(9000), kEraseCase10,
                  kComm},
        LimitCase{"Sector11At9000ms", faultAt(Step::EraseAnswer, 11).late(9000), nullptr, nullptr},
        LimitCase{"Sector11At10000ms", faultAt(Step::EraseAnswer, 11).late(10000), nullptr,
                  nullptr},
        LimitCase{"Sector11At10100ms", faultAt(Step::EraseAnswer, 11).late(10100), kEraseCase11,
                  kComm},
        // the write reads each reply once, after a 1 ms pause: it must be in by then
        LimitCase{"WriteFrameAt40ms", faultAt(Step::FlashFrameReply, 0).late(40), nullptr, nullptr},
        LimitCase{"WriteFrameAt60ms", faultAt(Step::FlashFrameReply, 0).late(60), kNoChecksum,
                  "Défaut de données du fichier application"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The question depends on bit 7 alone, while the display also wants the right sector number. 86h
// in entry 5 has bit 7 set but names sector 6, so the operator is asked although the panel never
// shows sector 5 as protected.
TEST_F(FlashRunBehaviour, BitSevenAloneAsksTheQuestionEvenWhereTheStateStaysUnknown) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    instrument.faults = {faultAt(Step::ProtectionBytes, 5).wrong(0x86)};
    // The operator agrees, so the run goes on to the erase.
    boxes.answers = {true};
    runFromMenu();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "question");
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.sectorStates[5].text, " effacé ");  // erased, but never shown protected
    EXPECT_EQ(protectionTable[5], 0x86);
    // The final text would hide a state shown for a moment, so the recorded events are searched.
    // The two spaces are the separator and the leading blank of the state text.
    const auto sector5 =
        std::count(panel.events.begin(), panel.events.end(), std::string("sector 5:  protégé "));
    EXPECT_EQ(sector5, 0);
}

// Boxes that, before they answer the protection question, change the application on the disk:
// after the run's check, before the erase.
class ApplicationChangingBoxes : public RecordingBoxes {
  public:
    explicit ApplicationChangingBoxes(std::function<void()> change) : change_(std::move(change)) {}
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        // The change must come before the answer, while the run is still waiting in this call;
        // afterwards the erase could already have begun.
        change_();
        // The base class still records the box and supplies the answer, so the test can inspect it
        // as usual.
        return RecordingBoxes::question(text, caption, icon);
    }

  private:
    std::function<void()> change_;
};

// Whatever becomes of the file once it was checked, the instrument gets the records checked: the
// sectors are erased by the time they are written.
struct ApplicationChange {
    const char* name;
    // A plain function pointer: the lambdas given below capture nothing and reach the file through
    // the bench passed in.
    void (*change)(ScriptedFlashBench& bench);
};

void PrintTo(const ApplicationChange& c, std::ostream* os) {
    *os << c.name;
}

class ApplicationChangedAfterItsCheck : public ScriptedFlashBench,
                                        public testing::WithParamInterface<ApplicationChange> {};

TEST_P(ApplicationChangedAfterItsCheck, IsWrittenAsItWasChecked) {
    Content checked;
    for (std::uint32_t i = 0; i < 48; ++i) {
        // 48 bytes from 08000h with the values A0h to CFh.
        checked[0x8000 + i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    writeApplication(checked);
    const Selection selected = selectionFor(kClientDownload);
    select(selected);
    // Without this fault no question would be asked and the change would never happen. 86h has bit
    // 7 set, which is enough to ask.
    instrument.faults = {faultAt(Step::ProtectionBytes, 5).wrong(0x86)};  // asks the question
    ApplicationChangingBoxes changingBoxes([this] { GetParam().change(*this); });
    // The bench's own run is bound to the ordinary boxes, so a second one is built on the same
    // port, panel and table with only the boxes replaced.
    FlashRun changing{port,       panel,      changingBoxes, progress, protectionTable,
                      stage3File, application};
    runFlashProgramming(changing);
    // Exactly one box: a failure raised by reading the changed file again would add a second.
    ASSERT_EQ(changingBoxes.shown.size(), 1u) << changingBoxes.shown.back().text;
    EXPECT_EQ(changingBoxes.shown[0].kind, "question");
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    // Comparing the whole flash matters most for the replaced file, which could be written without
    // a complaint and leave only the content wrong.
    EXPECT_EQ(flashAfterRun(), expectedFlash(selected, checked));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ApplicationChangedAfterItsCheck,
    testing::Values(ApplicationChange{"Removed",
                                      [](ScriptedFlashBench& bench) {
                                          // A later attempt to open the file would fail.
                                          std::filesystem::remove(bench.application);
                                      }},
                    ApplicationChange{"Damaged",
                                      [](ScriptedFlashBench& bench) {
                                          // The record announces four data bytes but stops after
                                          // one, so reading it again would fail.
                                          bench.writeApplication(std::string(":0480000012"));
                                      }},
                    ApplicationChange{"AnotherApplication",
                                      [](ScriptedFlashBench& bench) {
                                          // A well-formed file with a single byte at 08100h, which
                                          // raises no error by itself.
                                          bench.writeApplication(Content{{0x8100, 0x55}});
                                      }}),
    [](const testing::TestParamInfo<ApplicationChange>& info) {
        return std::string(info.param.name);
    });

TEST_F(FlashRunBehaviour, ProtectionBytesThatDoNotComeKeepWhatTheLastRunLeft) {
    writeApplication(kEndOfFile);
    // 8Ch is 80h + 12, a valid protected entry; 0Fh below is a valid unprotected one for sector
    // 15.
    protectionTable[12] = 0x8C;  // from an earlier run
    protectionTable[15] = 0x0F;
    for (int n = 10; n < kSectorCount; ++n) {
        // The instrument reports sectors 0 to 9 and stays silent for the rest, so only the first
        // ten entries are refreshed.
        instrument.faults.push_back(faultAt(Step::ProtectionBytes, n).silent());
    }
    // The operator declines, which ends the run before the erase.
    boxes.answers = {false};
    runFromMenu();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "question");  // asked for the old entry of sector 12
    // Sectors below 10 show the fresh report, 12 and 15 the entries kept from before. The others
    // still hold no entry with their own number and stay undefined.
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        std::string state = n < 10 ? " non protégé " : "non défini";
        if (n == 12) {
            state = " protégé ";
        } else if (n == 15) {
            state = " non protégé ";
        }
        EXPECT_EQ(panel.sectorStates[i].text, state) << n;
    }
    EXPECT_EQ(protectionTable[9], 9);
    EXPECT_EQ(protectionTable[12], 0x8C);
    // Declining leaves the monitor without a single byte, so nothing can have been erased.
    EXPECT_EQ(receivedByMonitor(), Bytes{});
}

TEST_F(FlashRunBehaviour, TheMenuTwiceInARowFindsThePortClosedTheSecondTime) {
    writeApplication(recordLine(0x00, 0x8000, kEight) + kEndOfFile);
    select(selectionFor(kClientDownload));
    FixedSelectors selectors("COM1", "115200");
    // This run ends by closing the port, and the menu does not open it again; that is what makes
    // the next call fail.
    transferFromMenu(run, selectors);
    ASSERT_TRUE(boxes.shown.empty());
    ASSERT_EQ(panel.rows[3].colour, kLightRed);
    // Taken before the second run, since the port keeps counting writes across runs.
    const std::size_t writesOfTheFirstRun = port.writes().size();

    transferFromMenu(run, selectors);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
    EXPECT_EQ(boxes.shown[0].caption, "Défaut de communication");
    EXPECT_EQ(panel.transfer.text, "Etat inactif");
    EXPECT_EQ(panel.rows[3].colour, kLightRed);  // the first run's colours stay
    EXPECT_EQ(panel.address, "0");
    EXPECT_EQ(port.writes().size(), writesOfTheFirstRun);  // nothing reached the line
    // The one opening is the bench's own, made before the first run.
    EXPECT_EQ(port.opens, 1);
    expectEndSteps();
}

TEST_F(FlashRunBehaviour, TheButtonReopensThePortAndClearsTheRowsBeforeTheRun) {
    writeApplication(recordLine(0x00, 0x8000, kEight) + kEndOfFile);
    select(selectionFor(kClientDownload));
    port.close();  // as a previous run leaves it
    // A leftover colour in a row the file has no record for, so only the clearing before the run
    // can restore it.
    panel.showRowColour(10, kLightRed);
    FixedSelectors selectors("COM1", "115200");
    transferFromButton(run, selectors);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.rows[10].colour, kButtonFace);
    EXPECT_EQ(panel.rows[3].colour, kLightRed);
    // The bench's first opening plus the button's.
    EXPECT_EQ(port.opens, 2);
    // The reopened line must get its full settings again: 115200 bit/s, 8 data bits, two stop bits
    // and no parity.
    EXPECT_EQ(port.baudRate, 115200u);
    EXPECT_EQ(port.byteSize, 8);
    EXPECT_EQ(port.stopBits, kStopBitsTwo);
    EXPECT_EQ(port.parity, kParityNone);
    expectEndSteps();
}

// The speed text is converted before anything else is touched. "115k" is not a whole number, so
// the error leaves the button's handler with the selectors, the rows and the line as they were.
TEST_F(FlashRunBehaviour, ASpeedThatIsNoNumberEndsTheButtonBeforeTheRun) {
    panel.showRowColour(10, kLightRed);
    // Drops what preparing the row recorded, so the check for no events covers the button alone.
    panel.events.clear();
    FixedSelectors selectors("COM1", "115k");
    try {
        transferFromButton(run, selectors);
        // Reached only if no exception came; without it the test would pass when the bad speed is
        // accepted.
        FAIL() << "no failure";
    } catch (const StandardError& failure) {
        EXPECT_EQ(failure.text(), "'115k' n'est pas une valeur entière correcte.");
    }
    EXPECT_TRUE(panel.events.empty());  // the selectors were never disabled
    EXPECT_EQ(panel.rows[10].colour, kLightRed);
    EXPECT_TRUE(port.written().empty());
    // The instrument is still in its starting phase, so no exchange had begun.
    EXPECT_EQ(instrument.phase(), ScriptedInstrument::Phase::RomLoader);
}

}  // namespace
}  // namespace kl720::test
