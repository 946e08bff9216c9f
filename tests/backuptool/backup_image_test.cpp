/*
 * Exercises GroupCheck one byte at a time: sixteen data bytes, then the stored checksum, whose
 * verdict closes the group. The tests reuse one checker for several groups, so a sum or count
 * carried over from one group would spoil the next verdict.
 */
#include "backuptool/backup_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace kl720 {
namespace {

using Verdict = GroupCheck::Verdict;

// Feeds one group and returns the verdict on its checksum byte; every data byte must be taken as
// data.
Verdict judgeGroup(GroupCheck& check, const std::vector<std::uint8_t>& data, std::uint8_t stored) {
    for (std::uint8_t byte : data) {
        EXPECT_EQ(check.take(byte), Verdict::DataByte);
    }
    return check.take(stored);
}

struct GroupCase {
    std::vector<std::uint8_t> data;
    std::uint8_t checksum;
};

class GroupChecksumTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupChecksumTest, AcceptsTheLow8BitsOfTheSumAndNothingElse) {
    const GroupCase& group = GetParam();
    GroupCheck check;
    EXPECT_EQ(judgeGroup(check, group.data, group.checksum), Verdict::ChecksumMatches);
    EXPECT_EQ(judgeGroup(check, group.data, static_cast<std::uint8_t>(group.checksum + 1)),
              Verdict::ChecksumDiffers);
    // Flipping the top bit catches a comparison that ignores the high end of the byte, which the
    // checksum plus one may not reveal.
    EXPECT_EQ(judgeGroup(check, group.data, static_cast<std::uint8_t>(group.checksum ^ 0x80)),
              Verdict::ChecksumDiffers);
}

// 1 to 16 add up to 136, or 0x88. Sixteen times 0xFF is 0xFF0, of which the low 8 bits, 0xF0,
// remain.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, GroupChecksumTest,
    testing::Values(GroupCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0x88},
                    GroupCase{std::vector<std::uint8_t>(16, 0xFF), 0xF0},
                    GroupCase{std::vector<std::uint8_t>(16, 0x00), 0x00}));

TEST(GroupCheck, StartsEachGroupAfreshWhateverTheVerdictBefore) {
    GroupCheck check;
    const std::vector<std::uint8_t> ones(16, 0x01);
    EXPECT_EQ(judgeGroup(check, ones, 0x00), Verdict::ChecksumDiffers);
    // Sixteen ones add up to 0x10. Had the refused group's sum been kept, this one would reach
    // 0x20 and fail.
    EXPECT_EQ(judgeGroup(check, ones, 0x10), Verdict::ChecksumMatches);
    EXPECT_EQ(judgeGroup(check, std::vector<std::uint8_t>(16, 0x00), 0x00),
              Verdict::ChecksumMatches);
}

}  // namespace
}  // namespace kl720
