/*
 * Drives HexRecordReader through files written for each test and checks the frames it builds, the
 * addresses it tracks and the characters it counts. The order of calls is start, then readRecord
 * and skipToNextRecord in turn until atEnd. start already moves to the first colon, and each skip
 * moves to the next one or to the end. Page and load address live in the reader and carry over
 * from record to record, while the frame belongs to the caller. Two callbacks report progress: the
 * total once known, then one call per character.
 */
#include "link/hex_record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "doubles/temp_folder.h"
#include "system/standard_error.h"

namespace kl720 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A reader over a file written for the test, with its progress counted.
class Reader : public testing::Test {
  protected:
    HexRecordReader& open(const std::string& content) {
        std::ofstream(folder.file("f.h86"), std::ios::binary) << content;
        // Replacing the reader first drops the old one while the snapshot it reads from still
        // exists; the file is replaced only afterwards. The character count is not reset here, so
        // a test that opens twice must do that itself.
        reader = std::make_unique<HexRecordReader>([this](std::uint32_t t) { total = t; },
                                                   [this] { ++characters; });
        file = std::make_unique<FileSnapshot>(folder.file("f.h86"), kHexFileExtent);
        reader->start(*file);
        return *reader;
    }
    Bytes frameOf(const RecordFrame& frame) const {
        // frameBytes is a fixed buffer, and only its first sendCount bytes belong to this record.
        return Bytes(frame.frameBytes.begin(), frame.frameBytes.begin() + frame.sendCount);
    }

    test::TempFolder folder;
    std::unique_ptr<FileSnapshot> file;  // outlives the reader, which reads its bytes
    std::unique_ptr<HexRecordReader> reader;
    std::uint32_t total = 0;
    std::uint32_t characters = 0;
};

struct RecordCase {
    const char* name;
    std::string line;  // one record, after a page-1 extended record when `afterPage1`
    bool afterPage1;
    // Type first, unlike the file's order. Extended records send type and page, an end record its
    // type alone, and data records type, count, address high, address low and the data.
    Bytes frame;
    std::uint8_t expectedReply;
    std::uint32_t pageBase;
    std::uint32_t loadAddress;
};

void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name << " " << c.line;
}

class RecordTable : public Reader, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTable, BuildsTheFrameAndTheAddresses) {
    const RecordCase& c = GetParam();
    // The leading record selects page 1, so the line under test starts with 10000h as its base.
    HexRecordReader& r = open((c.afterPage1 ? ":020000040001F9\r\n" : "") + c.line + "\r\n");
    RecordFrame frame;
    if (c.afterPage1) {
        ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
        // readRecord does not move on to the next colon by itself; without this call the second
        // read would not start at a record.
        r.skipToNextRecord();
    }
    ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
    EXPECT_EQ(frameOf(frame), c.frame);
    EXPECT_EQ(frame.expectedReply, c.expectedReply);
    EXPECT_EQ(r.pageBase(), c.pageBase);
    EXPECT_EQ(r.loadAddress(), c.loadAddress);
    r.skipToNextRecord();
    EXPECT_TRUE(r.atEnd());
}

const Bytes kSixteen = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// frame[0] keeps the zero of the vector, which is the data type. 10h is the count of sixteen, and
// the data starts behind the four header bytes.
Bytes dataFrame(std::uint8_t high, std::uint8_t low) {
    Bytes frame(4 + kSixteen.size());
    frame[1] = 0x10;
    frame[2] = high;
    frame[3] = low;
    std::copy(kSixteen.begin(), kSixteen.end(), frame.begin() + 4);
    return frame;
}

// For the short frames the expected reply is the value that brings the frame's sum to zero: 02h +
// 0Fh is 11h, so the reply is EFh. It does not come from the file, whose checksum covers other
// bytes. For data records it is the file's own checksum. The load address is the page base plus
// the record's address, as in 10000h + 8000h = 18000h.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTable,
    testing::Values(
        RecordCase{"segment", ":020000021000EC", false, {0x02, 0x01}, 0xFD, 0x10000, 0x10000},
        RecordCase{"linear", ":020000040001F9", false, {0x04, 0x01}, 0xFB, 0x10000, 0x10000},
        // the page of a segment is its top four bits; the low twelve are not used
        RecordCase{
            "segmentLowBits", ":02000002FABC46", false, {0x02, 0x0F}, 0xEF, 0xF0000, 0xF0000},
        // the page of a linear address is its low byte
        RecordCase{
            "linearHighByte", ":02000004120EDA", false, {0x04, 0x0E}, 0xEE, 0xE0000, 0xE0000},
        RecordCase{"endOfFile", ":00000001FF", false, {0x01}, 0xFF, 0, 0},
        RecordCase{"endOfFileKeepsAddress", ":00000001FF", true, {0x01}, 0xFF, 0x10000, 0x10000},
        RecordCase{"data", ":1080000000112233445566778899AABBCCDDEEFF78", false,
                   dataFrame(0x80, 0x00), 0x78, 0, 0x8000},
        RecordCase{"dataOnPage1", ":1080000000112233445566778899AABBCCDDEEFF78", true,
                   dataFrame(0x80, 0x00), 0x78, 0x10000, 0x18000},
        // the reply is the checksum as the file has it, right or wrong
        RecordCase{"dataWrongChecksum", ":1080000000112233445566778899AABBCCDDEEFF12", false,
                   dataFrame(0x80, 0x00), 0x12, 0, 0x8000},
        RecordCase{"emptyData", ":00123400BA", false, {0x00, 0x00, 0x12, 0x34}, 0xBA, 0, 0x1234},
        // digits run on to Z: "G0" reads as 00h
        RecordCase{
            "digitsBeyondF", ":01000000G0FF", false, {0x00, 0x01, 0x00, 0x00, 0x00}, 0xFF, 0, 0}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(Reader, TheLargestDataRecordFillsTheWholeBuffer) {
    std::string line = ":1A000000";
    for (int i = 0; i < 26; ++i) {
        line += "AB";
    }
    HexRecordReader& r = open(line + "88\n");
    RecordFrame frame;
    ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
    // Four header bytes and 1Ah, or 26, data bytes make 30, so index 29 is the last one used.
    EXPECT_EQ(frame.sendCount, 30);
    EXPECT_EQ(frame.frameBytes[29], 0xAB);
    EXPECT_EQ(frame.expectedReply, 0x88);
}

TEST_F(Reader, ADataRecordTooLongForTheBufferIsRefusedAtItsTypeByte) {
    std::string line = ":1B000000";
    for (int i = 0; i < 27; ++i) {
        line += "AB";
    }
    HexRecordReader& r = open(line + "00\n");
    RecordFrame frame;
    EXPECT_EQ(r.readRecord(frame), RecordOutcome::TooLong);
    // The colon and eight digits: count, address and type. The length can be judged only once the
    // type is known, and no data digit is read after that.
    EXPECT_EQ(characters, 9u);
}

TEST_F(Reader, StartAddressRecordsArePassedOverAndTheNextRecordFollows) {
    HexRecordReader& r =
        open(":0400000300003800C1\n:04000005000123458E\n:020000040001F9\n:00000001FF\n");
    RecordFrame frame;
    EXPECT_EQ(r.readRecord(frame), RecordOutcome::StartAddress);
    r.skipToNextRecord();
    EXPECT_EQ(r.readRecord(frame), RecordOutcome::StartAddress);
    // The start address records carry an address of their own, but it must not reach the load
    // address.
    EXPECT_EQ(r.loadAddress(), 0u);
    r.skipToNextRecord();
    ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
    // Type 04h shows that both skips landed on the right record and neither start record was
    // returned as something to send.
    EXPECT_EQ(frame.recordType, 0x04);
    EXPECT_EQ(r.loadAddress(), 0x10000u);
}

TEST_F(Reader, AnEndRecordIsReadOnlyUpToItsType) {
    HexRecordReader& r = open("junk:00000001FF\r\n");
    RecordFrame frame;
    ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
    EXPECT_EQ(characters, 13u);  // the junk, ":" and eight digits
    r.skipToNextRecord();
    EXPECT_TRUE(r.atEnd());
    // The skip takes the four characters left over: the two checksum digits, CR and LF. They count
    // as progress although the reader does not check them.
    EXPECT_EQ(characters, 17u);
}

// A record the reader refuses, with what it says of it and, where it matters, how far it read.
TEST_F(Reader, RefusesARecordItCannotTakeAndSaysWhy) {
    // The count of 10 for the lower-case digit is the colon, eight header digits and the "a"
    // itself: reading stops on the first bad character. ":00123400BA" has all its digits and is
    // still Truncated, because a data record needs something after its checksum.
    const struct {
        const char* name;
        const char* content;
        RecordOutcome outcome;
        std::optional<std::uint32_t> charactersRead;
    } cases[] = {
        {"an unknown type", ":020000060001F7\n", RecordOutcome::UnknownType, std::nullopt},
        {"a lower-case digit", ":10800000ab112233445566778899AABBCCDDEEFF78\n",
         RecordOutcome::BadCharacter, 10u},
        {"a blank inside", ":10 800000\n", RecordOutcome::BadCharacter, std::nullopt},
        {"a data record at the very end without its line end", ":00123400BA",
         RecordOutcome::Truncated, std::nullopt},
        {"a file ending inside a record", ":108000000011", RecordOutcome::Truncated, std::nullopt},
    };
    for (const auto& c : cases) {
        reader.reset();  // the file is written anew for each
        // Reset by hand, as open() lets the count run on from the case before.
        characters = 0;
        HexRecordReader& r = open(c.content);
        RecordFrame frame;
        EXPECT_EQ(r.readRecord(frame), c.outcome) << c.name;
        if (c.charactersRead) {
            EXPECT_EQ(characters, *c.charactersRead) << c.name;
        }
    }
}

// The counterpart of the truncated data record: readRecord stops at the type of an end record, so
// the missing line end is met only by the skip, which takes the end of the file as normal.
TEST_F(Reader, AnEndRecordAtTheVeryEndWithoutLineEndIsAccepted) {
    HexRecordReader& r = open(":00000001FF");
    RecordFrame frame;
    ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
    r.skipToNextRecord();
    EXPECT_TRUE(r.atEnd());
}

TEST_F(Reader, AFileWithoutAnyColonEndsAtOnceAndCountsEveryCharacter) {
    HexRecordReader& r = open("no records here\n");
    // True without any readRecord: start itself looks for the first colon and here runs to the
    // end, counting the 15 letters and blanks and the line feed.
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(characters, 16u);
    EXPECT_EQ(total, 16u);
}

TEST_F(Reader, ProgressCountsEveryCharacterOfTheFileExactlyOnce) {
    const std::string content = "header\n:020000021000EC\r\n:00123400BA\r\n  \r\n:00000001FF\r\n";
    HexRecordReader& r = open(content);
    RecordFrame frame;
    // The content mixes leading text, CR LF pairs and a line of blanks, so characters are taken by
    // start, by readRecord and by the skips. The sum matches only if none is counted twice or
    // missed where one hands over to the next.
    while (!r.atEnd()) {
        ASSERT_EQ(r.readRecord(frame), RecordOutcome::Record);
        r.skipToNextRecord();
    }
    EXPECT_EQ(total, content.size());
    EXPECT_EQ(characters, content.size());
}

TEST_F(Reader, AnEmptyFileFailsWithTheStandardReport) {
    try {
        // The failure has to come out of open() itself, before any record is asked for.
        open("");
        FAIL() << "no failure";
    } catch (const StandardError& failure) {
        EXPECT_EQ(failure.text(), "Lecture au-delà de la fin de fichier.");
    }
}

TEST_F(Reader, AMissingFileFailsWithTheStandardReport) {
    HexRecordReader r([](std::uint32_t) {}, [] {});
    // Stands outside the expectation on purpose of order: building the snapshot for an absent file
    // must not throw, and the failure appears when start uses it.
    FileSnapshot absent(folder.file("absent.h86"), kHexFileExtent);
    EXPECT_THROW(r.start(absent), StandardError);
}

}  // namespace
}  // namespace kl720
