/*
 * Checks compareImages on images altered at known places, then the texts of groupRange and
 * differenceSummary. Two results are kept apart throughout: data bytes that differ between the
 * images, and groups whose stored checksum does not fit their own data. The summary tests fill an
 * ImageComparison by hand, so they do not depend on compareImages.
 */
#include "backuptool/image_comparison.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "backuptool/backup_image.h"
#include "tests/backuptool/image_bytes.h"

namespace kl720 {
namespace {

// Turns a data address into an offset in the image, where a checksum follows every 16 data bytes.
// Address 0x12C5 is byte 5 of group 300, so it lies at 300 * 17 + 5 = 5105.
std::size_t dataPosition(unsigned address) {
    return address / kGroupDataBytes * kGroupBytes + address % kGroupDataBytes;
}

// Group 0 has its checksum at offset 16 and group 511 at 8703, the last byte of an image.
std::size_t checksumPosition(unsigned group) {
    return group * kGroupBytes + kGroupDataBytes;
}

TEST(ImageComparison, EqualImagesHaveNothingToReport) {
    const auto image = test::imageOf(test::patternedData(3));
    const ImageComparison comparison = compareImages(image, image);
    EXPECT_TRUE(comparison.equal());
    EXPECT_EQ(comparison.differingBytes(), 0u);
    EXPECT_TRUE(comparison.groups.empty());
    EXPECT_TRUE(comparison.damagedFirst.empty());
    EXPECT_TRUE(comparison.damagedSecond.empty());
}

TEST(ImageComparison, OneByteOffNamesItsGroupAndAddress) {
    auto data = test::patternedData(3);
    const auto first = test::imageOf(data);
    const std::uint8_t before = data[0x12C5];
    // Adding 0x31 modulo 256 cannot give the old value back, whatever the pattern holds there.
    data[0x12C5] = static_cast<std::uint8_t>(before + 0x31);
    // Sound on both sides: the second image's checksum follows its changed byte.
    const ImageComparison comparison = compareImages(first, test::imageOf(data));

    EXPECT_FALSE(comparison.equal());
    EXPECT_EQ(comparison.differingBytes(), 1u);
    EXPECT_TRUE(comparison.damagedFirst.empty());
    EXPECT_TRUE(comparison.damagedSecond.empty());
    ASSERT_EQ(comparison.groups.size(), 1u);
    // The group is the address divided by 16, so 0x12C5 falls in 0x12C.
    EXPECT_EQ(comparison.groups[0].group, 0x12Cu);
    ASSERT_EQ(comparison.groups[0].bytes.size(), 1u);
    EXPECT_EQ(comparison.groups[0].bytes[0].address, 0x12C5);
    EXPECT_EQ(comparison.groups[0].bytes[0].first, before);
    EXPECT_EQ(comparison.groups[0].bytes[0].second, data[0x12C5]);
}

TEST(ImageComparison, NamesTheDamagedGroupsOfEachImageApart) {
    const auto image = test::imageOf(test::patternedData(7));
    auto first = image;
    auto second = image;
    first[checksumPosition(0)] ^= 0x01;  // the data agree, the stored checksum does not
    // The later address is altered first, though the order of these writes leaves no trace in the
    // image: the report's order must come from the scan. One flipped bit moves the group's sum by
    // 0x80 or 0x04, so its checksum is certain to fail.
    second[dataPosition(0x1FFE)] ^= 0x80;
    second[dataPosition(0x0103)] ^= 0x04;

    const ImageComparison comparison = compareImages(first, second);

    EXPECT_FALSE(comparison.equal());
    EXPECT_EQ(comparison.damagedFirst, std::vector<unsigned>{0});
    EXPECT_EQ(comparison.damagedSecond, (std::vector<unsigned>{0x10, 511}));
    // A checksum byte is no data: only the two altered data bytes differ, in address order.
    ASSERT_EQ(comparison.groups.size(), 2u);
    EXPECT_EQ(comparison.groups[0].group, 0x10u);
    EXPECT_EQ(comparison.groups[0].bytes[0].address, 0x0103);
    EXPECT_EQ(comparison.groups[1].group, 511u);
    EXPECT_EQ(comparison.groups[1].bytes[0].address, 0x1FFE);
    EXPECT_EQ(comparison.differingBytes(), 2u);
}

TEST(ImageComparison, DamageAloneMakesImagesUnequal) {
    auto image = test::imageOf(test::patternedData(1));
    // Both sides are the same damaged image, so no data byte differs and only the damage lists can
    // make equal() false.
    image[checksumPosition(42)] ^= 0x10;
    const ImageComparison comparison = compareImages(image, image);
    EXPECT_FALSE(comparison.equal());
    EXPECT_TRUE(comparison.groups.empty());
    EXPECT_EQ(comparison.damagedFirst, std::vector<unsigned>{42});
    EXPECT_EQ(comparison.damagedSecond, std::vector<unsigned>{42});
}

// The length must be exact here, unlike in holdsSoundImage, which accepts bytes after the image.
// The two empty inputs show that equal lengths are not enough.
TEST(ImageComparison, RefusesAnythingButAWholeImageOnEitherSide) {
    const auto image = test::imageOf(test::patternedData(0));
    const std::vector<std::uint8_t> shortImage(image.begin(), image.end() - 1);
    auto longImage = image;
    longImage.push_back(0);
    const std::vector<std::uint8_t> empty;
    EXPECT_THROW(compareImages(shortImage, image), std::invalid_argument);
    EXPECT_THROW(compareImages(image, longImage), std::invalid_argument);
    EXPECT_THROW(compareImages(empty, empty), std::invalid_argument);
}

// Group n starts at address n * 16, so 0xAB covers 0x0AB0 to 0x0ABF. 8192 data bytes make 512
// groups, so 511 is the last and 512 is refused.
TEST(GroupRange, SpansTheGroupsSixteenDataAddresses) {
    EXPECT_EQ(groupRange(0), "0x0000-0x000F");
    EXPECT_EQ(groupRange(1), "0x0010-0x001F");
    EXPECT_EQ(groupRange(0xAB), "0x0AB0-0x0ABF");
    EXPECT_EQ(groupRange(511), "0x1FF0-0x1FFF");
    EXPECT_THROW(groupRange(512), std::invalid_argument);
}

// A comparison with `bytesPerGroup[i]` differing bytes in its i-th differing group.
ImageComparison differing(const std::vector<std::size_t>& bytesPerGroup) {
    ImageComparison comparison;
    unsigned group = 0;
    for (std::size_t count : bytesPerGroup) {
        // The repeated {0, 1, 2} entries are fillers with one shared address; what matters to the
        // summary tests is how many there are.
        comparison.groups.push_back({group, std::vector<ByteDifference>(count, {0, 1, 2})});
        // The step of 3 leaves gaps between group numbers, so a count taken from the numbers
        // instead of the list would come out wrong.
        group += 3;
    }
    return comparison;
}

// Bytes and groups take their plural separately: two bytes in one group keep "groupe" singular.
// The byte count is the sum over the groups, as in 2 + 1 = 3.
TEST(DifferenceSummary, CountsBytesAndGroupsInSingularAndPlural) {
    EXPECT_EQ(differenceSummary(differing({1})), "Données différentes: 1 octet dans 1 groupe");
    EXPECT_EQ(differenceSummary(differing({2})), "Données différentes: 2 octets dans 1 groupe");
    EXPECT_EQ(differenceSummary(differing({2, 1})), "Données différentes: 3 octets dans 2 groupes");
    EXPECT_EQ(differenceSummary(differing({16, 16, 16})),
              "Données différentes: 48 octets dans 3 groupes");
}

TEST(DifferenceSummary, CountsTheDamagedGroupsOfEachImage) {
    ImageComparison comparison = differing({1});
    // Damage adds a clause only for the image that has some, and it counts the listed groups
    // without naming them.
    comparison.damagedSecond = {4, 9};
    EXPECT_EQ(
        differenceSummary(comparison),
        "Données différentes: 1 octet dans 1 groupe; 2 groupes altérés dans la seconde image");
    // With no differing data the text opens with "Données identiques", even though the damage
    // alone would make equal() false.
    ImageComparison damagedOnly;
    damagedOnly.damagedFirst = {7};
    EXPECT_EQ(differenceSummary(damagedOnly),
              "Données identiques; 1 groupe altéré dans la première image");
}

}  // namespace
}  // namespace kl720
