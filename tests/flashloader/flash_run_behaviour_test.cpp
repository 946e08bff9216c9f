#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "flashloader/transfer_handlers.h"
#include "settings/standard_error.h"
#include "tests/flashloader/flash_bench.h"

namespace kl720::test {
namespace {

using sim::Fault;
using sim::FaultKind;
using sim::Step;

// One ".h86" line with its checksum.
std::string recordLine(std::uint8_t type, std::uint16_t offset, const Bytes& data) {
    Bytes bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                   static_cast<std::uint8_t>(offset & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    std::string line = ":";
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    std::snprintf(pair, sizeof pair, "%02X", static_cast<std::uint8_t>(0x100 - sum));
    return line + pair + "\r\n";
}

const Bytes kEight = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const std::string kEndOfFile = ":00000001FF\r\n";

// Lb_adresse_ecrit as the run changed it, in order.
std::vector<std::string> addressHistory(const RecordingFlashPanel& panel) {
    std::vector<std::string> shown;
    for (const std::string& event : panel.events) {
        if (event.rfind("address", 0) == 0) {
            shown.push_back(event);
        }
    }
    return shown;
}

using FlashRunBehaviour = FlashBench;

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
                                        "address, unpainted: 1048560"}));
    for (int n = 0; n < kSectorCount; ++n) {
        const bool painted = n == 3 || n == 4 || n == 18;
        EXPECT_EQ(panel.rows[static_cast<std::size_t>(n)].colour, painted ? kLightRed : kButtonFace)
            << n;
    }
    Content content;
    for (std::uint32_t base : {0x8000u, 0x1A2B0u, 0xFFFF0u}) {
        for (std::uint32_t i = 0; i < kEight.size(); ++i) {
            content[base + i] = kEight[i];
        }
    }
    EXPECT_TRUE(flashAfterRun() == expectedFlash(selected, content));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

// Back in page 0 after page 1, with sector 0 left out: the data of sector 1 must not land in
// page 1.
TEST_F(FlashRunBehaviour, DataOfSectorOneAfterAnotherPageLandsInPageZeroWithoutSectorZero) {
    writeApplication(recordLine(0x02, 0, {0x10, 0x00}) +              // page 1
                     recordLine(0x00, 0x4000, kEight) +               // 14000h, sector 4
                     recordLine(0x02, 0, {0x00, 0x00}) +              // page 0
                     recordLine(0x00, 0x4000, kEight) + kEndOfFile);  // 04000h, sector 1
    Selection selected{};
    selected[1] = true;
    selected[4] = true;
    select(selected);
    runFromMenu();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    Content content;
    for (std::uint32_t i = 0; i < kEight.size(); ++i) {
        content[0x14000 + i] = kEight[i];
        content[0x04000 + i] = kEight[i];
    }
    EXPECT_TRUE(flashAfterRun() == expectedFlash(selected, content));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

TEST_F(FlashRunBehaviour, AFileOfOnlyTheEndRecordSendsItAndReadsNothing) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.rows[0].colour, kLightRed);
    EXPECT_EQ(addressHistory(panel),
              (std::vector<std::string>{"address: 0", "address, unpainted: 0"}));
    // the run does not wait after the end of file; the instrument takes it in its own time
    ASSERT_TRUE(instrument->waitForPhase(sim::Instrument::Phase::Finished, 2000));
    const Bytes got = instrument->receivedByMonitor();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 0x01);
    EXPECT_EQ(instrument->phase(), sim::Instrument::Phase::Finished);
}

TEST_F(FlashRunBehaviour, WithNoSectorSelectedEverySectorGetsItsPlainNumberAndOnlyTheEndIsSent) {
    writeApplication(sim::sampleApplicationContent());
    select(Selection{});
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    Bytes expected = {0x06};
    for (std::uint8_t n = 0; n < kSectorCount; ++n) {
        expected.push_back(n);
    }
    expected.push_back(0x01);
    ASSERT_TRUE(instrument->waitForPhase(sim::Instrument::Phase::Finished, 2000));
    EXPECT_EQ(instrument->receivedByMonitor(), expected);
    EXPECT_EQ(panel.rows[0].colour, kLightBlue);
    EXPECT_EQ(panel.rows[9].colour, kLightBlue);
    EXPECT_EQ(panel.rows[7].colour, kButtonFace);
    EXPECT_EQ(addressHistory(panel).size(), 2u);  // "0" at the start, the decimal at the end
    EXPECT_TRUE(flashAfterRun() == expectedFlash(Selection{}, {}));
}

TEST_F(FlashRunBehaviour, EraseAnswersAreTakenAsTheInstrumentGivesThem) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    config.faults = {{Step::EraseAnswer, 3, FaultKind::WrongByte, 0x03},   // selected, plain
                     {Step::EraseAnswer, 9, FaultKind::WrongByte, 0x89}};  // unselected, erased
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.sectorStates[3].text, " non protégé ");
    EXPECT_EQ(panel.sectorStates[9].text, " effacé ");
    EXPECT_EQ(panel.sectorStates[9].colour, kLightYellow);
    EXPECT_EQ(panel.sectorStates[4].text, " effacé ");
}

TEST_F(FlashRunBehaviour, Sector11HasTheLongerLimitForItsAnswer) {
    writeApplication(kEndOfFile);
    select(selectionFor(kFactoryDownload));
    config.faults = {{Step::EraseAnswer, 11, FaultKind::Late, 0, 6000}};
    runFromMenu();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.sectorStates[11].text, " effacé ");
}

TEST_F(FlashRunBehaviour, BitSevenAloneAsksTheQuestionEvenWhereTheStateStaysUnknown) {
    writeApplication(kEndOfFile);
    select(selectionFor(kClientDownload));
    config.faults = {{Step::ProtectionBytes, 5, FaultKind::WrongByte, 0x86}};
    boxes.answers = {true};
    runFromMenu();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "question");
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.sectorStates[5].text, " effacé ");  // erased, but never shown protected
    EXPECT_EQ(protectionTable[5], 0x86);
    const auto sector5 =
        std::count(panel.events.begin(), panel.events.end(), std::string("sector 5:  protégé "));
    EXPECT_EQ(sector5, 0);
}

TEST_F(FlashRunBehaviour, ProtectionBytesThatDoNotComeKeepWhatTheLastRunLeft) {
    writeApplication(kEndOfFile);
    protectionTable[12] = 0x8C;  // from an earlier run
    protectionTable[15] = 0x0F;
    std::vector<Fault> silent;
    for (int n = 10; n < kSectorCount; ++n) {
        silent.push_back({Step::ProtectionBytes, n, FaultKind::Silent});
    }
    config.faults = silent;
    boxes.answers = {false};
    runFromMenu();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "question");  // asked for the old entry of sector 12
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
    EXPECT_EQ(instrument->receivedByMonitor(), Bytes{});
}

TEST_F(FlashRunBehaviour, TheMenuTwiceInARowFindsThePortClosedTheSecondTime) {
    writeApplication(recordLine(0x00, 0x8000, kEight) + kEndOfFile);
    select(selectionFor(kClientDownload));
    startInstrument();
    transferFromMenu(run);
    ASSERT_TRUE(boxes.shown.empty());
    ASSERT_EQ(panel.rows[3].colour, kLightRed);

    transferFromMenu(run);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
    EXPECT_EQ(boxes.shown[0].caption, "Défaut de communication");
    EXPECT_EQ(panel.transfer.text, "Etat inactif");
    EXPECT_EQ(panel.rows[3].colour, kLightRed);  // the first run's colours stay
    EXPECT_EQ(panel.address, "0");
    expectEndSteps();
}

TEST_F(FlashRunBehaviour, TheButtonReopensThePortAndClearsTheRowsBeforeTheRun) {
    writeApplication(recordLine(0x00, 0x8000, kEight) + kEndOfFile);
    select(selectionFor(kClientDownload));
    startInstrument();
    port.close();  // as a previous run leaves it
    panel.showRowColour(10, kLightRed, true);
    FixedSelectors selectors("COM1", "115200");
    transferFromButton(run, selectors);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.rows[10].colour, kButtonFace);
    EXPECT_EQ(panel.rows[3].colour, kLightRed);
    expectEndSteps();
}

TEST_F(FlashRunBehaviour, ASpeedThatIsNoNumberEndsTheButtonBeforeTheRun) {
    startInstrument();
    panel.showRowColour(10, kLightRed, true);
    panel.events.clear();
    FixedSelectors selectors("COM1", "115k");
    try {
        transferFromButton(run, selectors);
        FAIL() << "no failure";
    } catch (const StandardError& failure) {
        EXPECT_EQ(failure.text(), "'115k' n'est pas une valeur entière correcte.");
    }
    EXPECT_TRUE(panel.events.empty());  // the selectors were never disabled
    EXPECT_EQ(panel.rows[10].colour, kLightRed);
    EXPECT_TRUE(instrument->waitForPhase(sim::Instrument::Phase::RomLoader, 0));
}

}  // namespace
}  // namespace kl720::test
