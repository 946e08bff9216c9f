#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#include "flashloader/transfer_handlers.h"
#include "tests/flashloader/flash_bench.h"
#include "tests/flashloader/scripted_flash_bench.h"

// The flash programming run over a whole application: the download types on the scripted
// instrument and the fake clock; files of other shapes end to end over the pseudo-terminal, the
// simulator on the real line, paced at 115200 bit/s, on the real clock.

namespace kl720::test {
namespace {

// The sectors a file's records fall into: data, page and end-of-file records alike.
std::set<int> sectorsWithRecords(const Content& content) {
    std::set<int> sectors{0};  // the file's first page, and the end of file's, start at 0
    for (const auto& [address, byte] : content) {
        sectors.insert(*sectorOf(address));
    }
    return sectors;
}

struct TypeCase {
    const char* name;
    std::uint8_t type;
    bool descriptors;
    bool application;
    bool sector2;  // the operator's own tick, under "Spécial"
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadType : public ScriptedFlashBench, public testing::WithParamInterface<TypeCase> {};

TEST_P(DownloadType, ProgramsExactlyTheSelectedSectorsFromTheGeneratedFile) {
    const TypeCase& c = GetParam();
    Selection selected = selectionFor(c.type, c.descriptors, c.application);
    selected[2] = selected[2] || c.sector2;
    select(selected);
    FixedSelectors selectors("COM1", "115200");
    transferFromButton(run, selectors);

    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(boxes.beeps, 1);
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.transfer.colour, kLightGreen);
    EXPECT_EQ(panel.boot.text, " Opération terminée ");
    EXPECT_EQ(panel.gauge1, 100);
    EXPECT_EQ(panel.gauge2, 100);
    // the last record before the end of file is the data record at 8FFF0h
    EXPECT_EQ(panel.address, "589808");
    expectEndSteps();

    const Content content = sim::sampleApplicationContent();
    const std::set<int> withRecords = sectorsWithRecords(content);
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        EXPECT_EQ(panel.sectorStates[i].text, selected[i] ? " effacé " : " non protégé ") << n;
        EXPECT_EQ(panel.sectorStates[i].colour, kLightYellow) << n;
        const Colour row =
            withRecords.count(n) ? (selected[i] ? kLightRed : kLightBlue) : kButtonFace;
        EXPECT_EQ(panel.rows[i].colour, row) << n;
    }
    const Bytes& flash = flashAfterRun();
    ASSERT_EQ(flash.size(), kFlashBytes);
    EXPECT_TRUE(flash == expectedFlash(selected, content));
    EXPECT_EQ(complaints(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Types, DownloadType,
    testing::Values(TypeCase{"ClientSav", kClientDownload, true, true, false},
                    TypeCase{"SpecialDescriptorsAndSector2", kSpecialDownload, true, false, true},
                    TypeCase{"SpecialApplication", kSpecialDownload, false, true, false},
                    TypeCase{"Fabrication", kFactoryDownload, false, false, false}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// A file from GNU objcopy: extended segment records, a start-address record, CR LF line ends.
TEST_F(FlashBench, ProgramsAFileMadeByObjcopyAcrossASectorBoundary) {
    if (std::system("objcopy --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "objcopy is not installed";
    }
    // 12 KiB from 5E000h: the end of sector 8, which "Client - SAV" writes, and the start of
    // sector 9, which it leaves alone.
    constexpr std::uint32_t kStart = 0x5E000;
    Bytes blob(0x3000);
    std::mt19937 random(720);
    for (std::uint8_t& byte : blob) {
        byte = static_cast<std::uint8_t>(random());
    }
    const std::string blobPath = folder.file("image.bin");
    writeBytes(blobPath, blob);
    const std::string command = "objcopy -I binary -O ihex --change-addresses 0x5E000 '" +
                                blobPath + "' '" + application + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string hex = readText(application);
    ASSERT_NE(hex.find(":02000002"), std::string::npos);
    ASSERT_NE(hex.find(":04000003"), std::string::npos);

    const Selection selected = selectionFor(kClientDownload);
    select(selected);
    runFromMenu();

    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    EXPECT_EQ(panel.rows[8].colour, kLightRed);
    EXPECT_EQ(panel.rows[9].colour, kLightBlue);
    EXPECT_EQ(panel.address, std::to_string(kStart + blob.size() - 16));  // its last data record
    Content content;
    for (std::uint32_t i = 0; i < blob.size(); ++i) {
        content[kStart + i] = blob[i];
    }
    const Bytes flash = flashAfterRun();
    EXPECT_TRUE(flash == expectedFlash(selected, content));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

// Back in page 0 after page 1, with sector 0 left out: the data of sector 1 must not land in
// page 1.
TEST_F(FlashBench, DataOfSectorOneAfterAnotherPageLandsInPageZeroWithoutSectorZero) {
    const Bytes eight = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    writeApplication(recordLine(0x02, 0, {0x10, 0x00}) +             // page 1
                     recordLine(0x00, 0x4000, eight) +               // 14000h, sector 4
                     recordLine(0x02, 0, {0x00, 0x00}) +             // page 0
                     recordLine(0x00, 0x4000, eight) + kEndOfFile);  // 04000h, sector 1
    Selection selected{};
    selected[1] = true;
    selected[4] = true;
    select(selected);
    runFromMenu();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel.transfer.text, " Ecriture terminée ");
    Content content;
    for (std::uint32_t i = 0; i < eight.size(); ++i) {
        content[0x14000 + i] = eight[i];
        content[0x04000 + i] = eight[i];
    }
    EXPECT_TRUE(flashAfterRun() == expectedFlash(selected, content));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kl720::test
