#include "link/hex_record_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "doubles/temp_folder.h"
#include "link/hex_file_check.h"
#include "link/hex_record_reader.h"
#include "system/standard_error.h"
#include "tests/support/hex_file.h"

namespace kl720 {
namespace {

// The fault that stops the sender's reader, or nothing when it reads the file to its end.
std::optional<RecordOutcome> senderStop(const std::string& path) {
    FileSnapshot file(path, kHexFileExtent);
    HexRecordReader reader([](std::uint32_t) {}, [] {});
    reader.start(file);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome != RecordOutcome::Record && outcome != RecordOutcome::StartAddress) {
            return outcome;
        }
        reader.skipToNextRecord();
    }
    return std::nullopt;
}

struct BothReadersCase {
    const char* name;
    std::string content;
    std::optional<RecordOutcome> sender;  // nothing: read to the end of the file
    std::optional<RecordOutcome> check;   // nothing: the file may be sent
};

void PrintTo(const BothReadersCase& c, std::ostream* out) {
    *out << c.name;
}

class BothReaders : public testing::TestWithParam<BothReadersCase> {
  protected:
    std::string write(const std::string& content) {
        const std::string path = folder.file("f.h86");
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    test::TempFolder folder;
};

// Where the sender stops, the check stops with the same fault; a file the check passes is one the
// sender reads to its end. The check alone refuses what reads well but would not program well.
TEST_P(BothReaders, StopOnTheSameFaultAndTheCheckPassesOnlyWhatTheSenderReads) {
    const BothReadersCase& c = GetParam();
    const std::string path = write(c.content);
    EXPECT_EQ(senderStop(path), c.sender);
    EXPECT_EQ(test::checkHexFileAt(path), c.check);
}

const std::string kData = ":048000001234567868\r\n";
const std::string kEnd = ":00000001FF\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, BothReaders,
    testing::Values(
        // "ZZ" is 35 * 16 + 35: the byte keeps the low eight bits, 53h, in both readers
        BothReadersCase{"digitsBeyondAByte", ":01000000ZZAC\r\n" + kEnd, std::nullopt,
                        std::nullopt},
        // a bad character that is also the file's last makes the record truncated
        BothReadersCase{"badLastCharacter", ":0080000g", RecordOutcome::Truncated,
                        RecordOutcome::Truncated},
        BothReadersCase{"blankAfterColon", ": 00000001FF\r\n", RecordOutcome::BadCharacter,
                        RecordOutcome::BadCharacter},
        BothReadersCase{"cutInTheSecondRecord", kData + ":04800000123456", RecordOutcome::Truncated,
                        RecordOutcome::Truncated},
        BothReadersCase{"startAddressTooLong", ":1B000003" + std::string(54, '0') + "E2\r\n" + kEnd,
                        RecordOutcome::TooLong, RecordOutcome::TooLong},
        BothReadersCase{"unknownTypeAfterAPage", ":020000021000EC\r\n:00000006FA\r\n" + kEnd,
                        RecordOutcome::UnknownType, RecordOutcome::UnknownType},
        // the sender takes two page bytes whatever the count says
        BothReadersCase{"pageCountThree", ":0300000210000000EB\r\n" + kEnd, std::nullopt,
                        RecordOutcome::BadExtendedAddress},
        // the sender never reads the end record's checksum
        BothReadersCase{"endChecksumCut", kData + ":00000001F", std::nullopt,
                        RecordOutcome::Truncated},
        BothReadersCase{"endChecksumLowerCase", kData + ":00000001ff\r\n", std::nullopt,
                        RecordOutcome::BadCharacter},
        // the sender reads on after the end record and would send what follows
        BothReadersCase{"dataAfterTheEnd", kEnd + kData, std::nullopt, RecordOutcome::DataAfterEnd},
        BothReadersCase{"colonAsTheLastCharacter", kData + ":", std::nullopt,
                        RecordOutcome::MissingEndOfFile}),
    [](const testing::TestParamInfo<BothReadersCase>& info) {
        return std::string(info.param.name);
    });

TEST(HexRecordScanner, TheEndRecordChecksumMayBeTheFilesLastCharacterButNoOtherDigit) {
    test::TempFolder folder;
    const std::string path = folder.file("f.h86");
    std::ofstream(path, std::ios::binary) << ":00000001FF";
    FileSnapshot file(path, kHexFileExtent);
    HexRecordScanner scanner(file, {});
    scanner.skipPastColon();
    HexRecord record;
    ASSERT_EQ(scanner.scanRecord(record), std::nullopt);
    EXPECT_EQ(record.length, 4u);
    ASSERT_EQ(scanner.readEndOfFileChecksum(record), std::nullopt);
    EXPECT_EQ(record.length, 5u);
    EXPECT_EQ(record.bytes[4], 0xFF);
    EXPECT_TRUE(scanner.atEnd());
}

// Every way out of the check, a verdict or a failure, leaves no file open.
TEST(HexRecordScanner, NoWayOutOfTheCheckLeavesTheFileOpen) {
    const std::filesystem::path descriptors = "/proc/self/fd";
    if (!std::filesystem::exists(descriptors)) {
        GTEST_SKIP() << "no list of open descriptors on this system";
    }
    const auto openCount = [&descriptors] {
        return std::distance(std::filesystem::directory_iterator(descriptors),
                             std::filesystem::directory_iterator());
    };
    test::TempFolder folder;
    const std::string path = folder.file("f.h86");
    const auto before = openCount();
    for (const std::string& content : {kData + kEnd, kData + ":0480", kData, kEnd + "x"}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        test::checkHexFileAt(path);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    EXPECT_THROW(test::checkHexFileAt(path), StandardError);
    EXPECT_EQ(openCount(), before);
}

}  // namespace
}  // namespace kl720
