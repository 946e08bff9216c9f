/*
 * Checks the generated sample files against the contents they are made from. The files are written
 * to a scratch folder, read back by the strict reader of the test support, and replayed into an
 * address-to-byte map that must equal the generator's own map. Further tests check the size and
 * placement of those contents, the exact text the writer produces at its break points, and the
 * sample data bytes.
 */
#include "simulator/memory/sample_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "simulator/memory/flash_memory.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

// What a ".h86" file holds once read the way the stage-2 loader stores it.
std::map<std::uint32_t, std::uint8_t> contentOf(const HexFile& file,
                                                std::set<std::uint32_t>& pages) {
    std::map<std::uint32_t, std::uint8_t> content;
    std::uint32_t pageBase = 0;
    for (const HexRecord& record : file.records) {
        if (record.type == 0x02) {
            // The first data byte holds the page in its upper four bits: 10h gives page 1 and base
            // 10000h. A record without data makes at() throw.
            pageBase = static_cast<std::uint32_t>(record.data.at(0) >> 4) << 16;
            pages.insert(pageBase >> 16);
        } else if (record.type == 0x00) {
            for (std::size_t i = 0; i < record.data.size(); ++i) {
                // A later byte for the same address replaces the earlier one, so comparing maps
                // shows the final content, not the order or repetition of records.
                content[pageBase + record.address + static_cast<std::uint32_t>(i)] = record.data[i];
            }
        }
    }
    return content;
}

// Holds a function rather than a map, so the expected content is built when the test runs, not
// when the cases are registered.
struct SampleCase {
    const char* file;
    std::map<std::uint32_t, std::uint8_t> (*content)();
};

// GoogleTest finds this by argument-dependent lookup and shows the file name instead of the raw
// bytes of the struct.
void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.file;
}

class SampleFile : public ::testing::TestWithParam<SampleCase> {
  protected:
    ScratchFolder scratch;
};

TEST_P(SampleFile, IsAWellFormedH86FileOfItsContent) {
    writeSampleFiles(scratch.path());
    const HexFile file = readHexFile(scratch.file(GetParam().file));
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(file.problems.empty()) << file.problems.front();
    ASSERT_FALSE(file.records.empty());
    for (const HexRecord& record : file.records) {
        EXPECT_TRUE(record.type == 0x00 || record.type == 0x01 || record.type == 0x02);
        EXPECT_LE(record.data.size(), 16u);
    }
    EXPECT_EQ(file.records.back().type, 0x01);
    // The end record is 11 characters plus CR LF, 13 in all. The assertion keeps the subtraction
    // below from wrapping around on a shorter text.
    ASSERT_GE(file.text.size(), 13u);
    EXPECT_EQ(file.text.substr(file.text.size() - 13), ":00000001FF\r\n");
    std::set<std::uint32_t> pages;
    EXPECT_EQ(contentOf(file, pages), GetParam().content());
}

INSTANTIATE_TEST_SUITE_P(All, SampleFile,
                         ::testing::Values(SampleCase{"bootstra.h86", &sampleFlashMonitorContent},
                                           SampleCase{"Sauv_720.h86", &sampleBackupMonitorContent},
                                           SampleCase{"KL760.h86", &sampleApplicationContent}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // GoogleTest wants parameter names of letters and digits, so the
                             // extension and underscores go: "Sauv_720.h86" becomes "Sauv720". A
                             // name without a dot would make erase() throw.
                             name.erase(name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

TEST(SampleMonitors, AreAFewHundredBytesFrom8000hOnPage0AndDifferFromEachOther) {
    for (const auto& content : {sampleFlashMonitorContent(), sampleBackupMonitorContent()}) {
        EXPECT_GE(content.size(), 200u);
        EXPECT_LE(content.size(), 1000u);
        // The map is sorted by address, so its first and last entries bound the whole content.
        EXPECT_EQ(content.begin()->first, 0x8000u);
        EXPECT_LT(content.rbegin()->first, 0x10000u);
    }
    EXPECT_NE(sampleFlashMonitorContent(), sampleBackupMonitorContent());
}

TEST(SampleApplication, SpreadsOverTheSectorsAFabricationRunWritesWithPageRecords) {
    const std::map<std::uint32_t, std::uint8_t> content = sampleApplicationContent();
    EXPECT_GE(content.size(), 16u * 1024);
    EXPECT_LE(content.size(), 32u * 1024);
    std::set<int> sectors;
    for (const auto& entry : content) {
        sectors.insert(sectorOf(entry.first));
    }
    EXPECT_EQ(sectors, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 9, 11}));

    ScratchFolder scratch;
    writeSampleFiles(scratch.path());
    std::set<std::uint32_t> pages;
    // Only the pages matter here, so the returned content is dropped. Page 0 would appear only if
    // a record named it, because contentOf starts at base 0 without inserting it.
    contentOf(readHexFile(scratch.file("KL760.h86")), pages);
    EXPECT_EQ(pages, (std::set<std::uint32_t>{1, 2, 3, 6, 8}));
}

TEST(HexFileWriting, BreaksRecordsAtGapsSixteenByteBoundariesAndPages) {
    ScratchFolder scratch;
    std::map<std::uint32_t, std::uint8_t> content;
    for (std::uint32_t address = 0x0FFF8; address < 0x10008; ++address) {  // crosses page 0 to 1
        content[address] = static_cast<std::uint8_t>(address);
    }
    // Leaves a gap after 10007h, so this byte needs a record of its own, at 0020h on page 1. Its
    // checksum is 100h - (01h + 20h + ABh) = 34h.
    content[0x10020] = 0xAB;
    writeHexFile(scratch.file("t.h86"), content);
    const std::vector<std::uint8_t> bytes = readBytes(scratch.file("t.h86"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              ":08FFF800F8F9FAFBFCFDFEFF25\r\n"
              ":020000021000EC\r\n"
              ":080000000001020304050607DC\r\n"
              ":01002000AB34\r\n"
              ":00000001FF\r\n");
}

TEST(SampleData, HasVariedContentEndingWithTheGroup01hTo10h) {
    const std::vector<std::uint8_t> data = sampleDataBytes();
    // Has to stop the test on failure, since the last 16 bytes are taken by stepping back from the
    // end.
    ASSERT_EQ(data.size(), 8192u);
    EXPECT_GT(std::set<std::uint8_t>(data.begin(), data.end()).size(), 200u);
    const std::vector<std::uint8_t> last(data.end() - 16, data.end());
    EXPECT_EQ(last,
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

}  // namespace
}  // namespace kl720::sim::test
