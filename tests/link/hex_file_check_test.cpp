/*
 * Checks a whole hex file before anything is sent and gives the first fault in it, or nothing when
 * it may go. The table writes each content to a temporary file and compares the verdict. Faults in
 * the records come back as a RecordOutcome, while a file that is absent or empty throws a
 * StandardError, so callers have two kinds of failure to handle. A last test runs the check on the
 * output of a real tool.
 */
#include "link/hex_file_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "doubles/temp_folder.h"
#include "link/record_failure_text.h"
#include "system/standard_error.h"
#include "tests/support/hex_file.h"

namespace kl720 {
namespace {

struct FileCase {
    const char* name;
    std::string content;
    // Compared whole with the result of the check, so a file that passes must give nothing and not
    // some success value.
    std::optional<RecordOutcome> verdict;  // nothing: the file may be sent
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class HexFileCheck : public testing::TestWithParam<FileCase> {
  protected:
    std::string write(const std::string& content) {
        const std::string path = folder.file("f.h86");
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before the path is used. Binary mode keeps "\r\n" as written.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    test::TempFolder folder;
};

TEST_P(HexFileCheck, GivesTheFirstFaultThatWouldStopTheSending) {
    const FileCase& c = GetParam();
    EXPECT_EQ(test::checkHexFileAt(write(c.content)), c.verdict);
}

// The checksum brings the sum of all bytes to zero in its low byte: 04h + 80h + 12h + 34h + 56h +
// 78h is 198h, and 98h needs 68h.
const std::string kData = ":048000001234567868\r\n";
const std::string kEnd = ":00000001FF\r\n";

// Cases about length, type or address carry a right checksum, so the named fault is the one found:
// "tooLong" announces 1Bh, or 27, zero bytes and ends in E5h, which is 100h - 1Bh. A new case
// should do the same. Line ends matter too: a data record without one is Truncated even with its
// checksum complete, while an end record may close the file without one, and only blanks may
// follow it.
INSTANTIATE_TEST_SUITE_P(
    Files, HexFileCheck,
    testing::Values(
        FileCase{"sample", ":020000021000EC\r\n" + kData + ":0400000300003800C1\r\n" + kEnd,
                 std::nullopt},
        FileCase{"textBeforeAndBetweenRecords", "monitor\r\n" + kData + "\r\n\r\n" + kEnd,
                 std::nullopt},
        FileCase{"endWithoutLineEnd", kData + ":00000001FF", std::nullopt},
        FileCase{"blanksAfterTheEnd", kData + kEnd + "  \r\n\t\n", std::nullopt},
        // "G0" reads as 00h by the sender's digits; the checksum sees the same byte
        FileCase{"digitG", ":01800000G07F\r\n" + kEnd, std::nullopt},
        FileCase{"linearPage", ":02000004000FEB\r\n" + kData + kEnd, std::nullopt},
        FileCase{"truncatedData", ":048000001234567868", RecordOutcome::Truncated},
        FileCase{"truncatedEndType", kData + ":00000001", RecordOutcome::Truncated},
        FileCase{"lowerCase", ":04800000123456789a\r\n" + kEnd, RecordOutcome::BadCharacter},
        FileCase{"tooLong", ":1B000000" + std::string(54, '0') + "E5\r\n" + kEnd,
                 RecordOutcome::TooLong},
        FileCase{"unknownType", ":020000060001F7\r\n" + kEnd, RecordOutcome::UnknownType},
        FileCase{"dataChecksum", ":048000001234567869\r\n" + kEnd, RecordOutcome::BadChecksum},
        FileCase{"pageChecksum", ":020000021000ED\r\n" + kEnd, RecordOutcome::BadChecksum},
        FileCase{"endChecksum", kData + ":00000001FE\r\n", RecordOutcome::BadChecksum},
        FileCase{"startChecksum", ":0400000300003800C2\r\n" + kEnd, RecordOutcome::BadChecksum},
        // a segment whose low twelve bits are set lies between two pages
        FileCase{"segmentLowBits", ":020000020800F4\r\n" + kData + kEnd,
                 RecordOutcome::BadExtendedAddress},
        FileCase{"linearUpperByte", ":02000004010FEA\r\n" + kData + kEnd,
                 RecordOutcome::BadExtendedAddress},
        FileCase{"pageCountNotTwo", ":0300000210000000EB\r\n" + kEnd,
                 RecordOutcome::BadExtendedAddress},
        FileCase{"endWithData", ":01000001AA54\r\n", RecordOutcome::TooLong},
        // a copy cut short at a record boundary
        FileCase{"noEndRecord", kData + kData, RecordOutcome::MissingEndOfFile},
        FileCase{"noRecordAtAll", "nothing to load\r\n", RecordOutcome::MissingEndOfFile},
        FileCase{"recordAfterTheEnd", kEnd + kData, RecordOutcome::DataAfterEnd},
        FileCase{"textAfterTheEnd", kEnd + "x", RecordOutcome::DataAfterEnd}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(HexFileCheckFailure, EveryFaultHasItsOwnText) {
    // These four concern the file as a whole or its checksums and addresses; their exact wording
    // is fixed below.
    for (const RecordOutcome fault :
         {RecordOutcome::BadChecksum, RecordOutcome::BadExtendedAddress,
          RecordOutcome::MissingEndOfFile, RecordOutcome::DataAfterEnd}) {
        EXPECT_FALSE(recordFailureText(fault).empty());
    }
    EXPECT_EQ(recordFailureText(RecordOutcome::BadChecksum),
              "Checksum d'enregistrement incorrecte");
    EXPECT_EQ(recordFailureText(RecordOutcome::BadExtendedAddress), "Adresse étendue incorrecte");
    EXPECT_EQ(recordFailureText(RecordOutcome::MissingEndOfFile), "Fin de fichier absente");
    EXPECT_EQ(recordFailureText(RecordOutcome::DataAfterEnd), "Données après la fin de fichier");
}

TEST(HexFileCheckFailure, AMissingOrEmptyFileGivesTheStandardReport) {
    test::TempFolder folder;
    EXPECT_THROW(test::checkHexFileAt(folder.file("absent.h86")), StandardError);
    // Creates the file and closes it at once, leaving zero bytes. Unlike the absent file, this one
    // can be opened and fails on the first read.
    std::ofstream(folder.file("empty.h86"));
    try {
        test::checkHexFileAt(folder.file("empty.h86"));
        // Reached only when the check returns normally, since a verdict of any kind would be wrong
        // for an empty file.
        FAIL() << "no failure";
    } catch (const StandardError& failure) {
        EXPECT_EQ(failure.text(), "Lecture au-delà de la fin de fichier.");
    }
}

// What a standard tool writes passes unchanged: 70 KiB from 5E000h, across a 64 KiB page
// boundary, with its extended segment records.
TEST(HexFileCheckFailure, AFileMadeByObjcopyPasses) {
    test::TempFolder folder;
    std::string binary(70 * 1024, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // 7 is odd, so the pattern runs through all 256 byte values before it repeats, and the
        // records hold varied data and checksums.
        binary[i] = static_cast<char>((i * 7) & 0xFF);
    }
    std::ofstream(folder.file("app.bin"), std::ios::binary) << binary;
    // 70 KiB is 11800h bytes, so the data runs from 5E000h up to 6F7FFh and crosses 60000h.
    // objcopy has to be on the search path; without it the assertion below stops the test.
    const std::string command = "objcopy -I binary -O ihex --change-addresses 0x5E000 " +
                                folder.file("app.bin") + " " + folder.file("app.h86");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(test::checkHexFileAt(folder.file("app.h86")), std::nullopt);
}

}  // namespace
}  // namespace kl720
