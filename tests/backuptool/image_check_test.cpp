/*
 * Writes each sample image to a temporary file, reads it back through FileSnapshot and checks what
 * holdsSoundImage says of its bytes. The samples cover length as well as content: extra bytes at
 * the end are accepted, while a missing byte or one altered bit is not.
 */
#include "backuptool/image_check.h"

#include <gtest/gtest.h>

#include "backuptool/backup_image.h"
#include "doubles/temp_folder.h"
#include "system/file_snapshot.h"
#include "tests/backuptool/image_bytes.h"

namespace kl720 {
namespace {

struct ImageCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters and digits,
    // as GoogleTest requires.
    const char* name;
    // A plain function pointer, so the image is built when its test runs; the lambdas below
    // convert to it because they capture nothing.
    std::vector<std::uint8_t> (*bytes)();
    bool sound;
};

class ImageCheckTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageCheckTest, JudgesTheWholeImage) {
    test::TempFolder folder;
    const std::string path = folder.file("image.sav");
    test::writeBytes(path, GetParam().bytes());
    FileSnapshot image(path, kImageExtent);
    EXPECT_EQ(holdsSoundImage(image.bytes()), GetParam().sound);
}

// offset counts checksum bytes too and must lie inside the image. Flipping one bit always changes
// the byte, so its group can no longer match.
std::vector<std::uint8_t> withByteChanged(std::size_t offset) {
    auto image = test::imageOf(test::patternedData());
    image[offset] ^= 0x01;
    return image;
}

// Offset 17 * 256 + 16 is the seventeenth byte of group 256, its checksum. The all-zero image is
// sound because sixteen zeros add up to the zero stored after them.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageCheckTest,
    testing::Values(
        ImageCase{"AllZero", [] { return std::vector<std::uint8_t>(kImageBytes, 0); }, true},
        ImageCase{"Patterned", [] { return test::imageOf(test::patternedData()); }, true},
        ImageCase{"LongerThanAnImage",
                  [] {
                      auto image = test::imageOf(test::patternedData());
                      image.insert(image.end(), {0x01, 0x02, 0x03});
                      return image;
                  },
                  true},
        ImageCase{"Empty", [] { return std::vector<std::uint8_t>(); }, false},
        ImageCase{"OneByteShort",
                  [] {
                      auto image = test::imageOf(test::patternedData());
                      image.pop_back();
                      return image;
                  },
                  false},
        ImageCase{"FirstDataByteAltered", [] { return withByteChanged(0); }, false},
        ImageCase{"MiddleChecksumAltered", [] { return withByteChanged(17 * 256 + 16); }, false},
        ImageCase{"LastChecksumAltered", [] { return withByteChanged(kImageBytes - 1); }, false}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720
