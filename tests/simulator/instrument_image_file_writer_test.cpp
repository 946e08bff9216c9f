/*
 * Checks that ranges posted to the image file writer reach the file in the order of posting, and
 * that a write the file refuses comes back as an exception from drain() and from later posts. The
 * file is compared only after drain().
 */
#include "simulator/memory/instrument_image_file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

constexpr std::size_t kSize = 4096;

class ImageFile : public testing::Test {
  protected:
    // Opening a stream for both reading and writing does not create a file, so it has to exist
    // already. It holds the same FFh bytes that the tests hand to the writer as its content.
    ImageFile() { writeBytes(path, std::vector<std::uint8_t>(kSize, 0xFF)); }

    ScratchFolder folder;
    std::string path = folder.file("image.bin");
};

TEST_F(ImageFile, HoldsEveryPostedRangeAndTheLatestOfOverlappingOnesOnceDrained) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ImageFileWriter writer(file, path, std::vector<std::uint8_t>(kSize, 0xFF));
    std::vector<std::uint8_t> expected(kSize, 0xFF);
    std::vector<std::uint8_t> counting(300);
    // The 300 values wrap after FFh: index 256 holds 00h again.
    std::iota(counting.begin(), counting.end(), std::uint8_t{0});
    const std::vector<std::uint8_t> zeros(100, 0x00);
    // The later range lies below the earlier one, and the last overlaps both.
    writer.post(3000, counting.data(), counting.size());
    std::copy(counting.begin(), counting.end(), expected.begin() + 3000);
    writer.post(10, counting.data(), counting.size());
    std::copy(counting.begin(), counting.end(), expected.begin() + 10);
    // This covers 250 to 349 and so replaces the tail, 250 to 309, of the range posted at 10.
    writer.post(250, zeros.data(), zeros.size());
    std::copy(zeros.begin(), zeros.end(), expected.begin() + 250);
    // The very last byte of the image checks the upper bound.
    writer.post(kSize - 1, zeros.data(), 1);
    expected[kSize - 1] = 0x00;
    writer.drain();
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(ImageFile, AWriteTheFileRefusesIsReportedByTheDrainAndByTheNextPost) {
    std::fstream readOnly(path, std::ios::in | std::ios::binary);
    ImageFileWriter writer(readOnly, path, std::vector<std::uint8_t>(kSize, 0xFF));
    const std::vector<std::uint8_t> bytes(16, 0x12);
    // This post stands outside the try block, so an exception here would fail the test.
    writer.post(0, bytes.data(), bytes.size());
    try {
        writer.drain();
        FAIL() << "the drain did not report the refused write";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), "cannot write the flash image " + path);
    }
    // The failure stays with the writer after drain() has reported it once.
    EXPECT_THROW(writer.post(0, bytes.data(), bytes.size()), std::runtime_error);
    EXPECT_EQ(readBytes(path), std::vector<std::uint8_t>(kSize, 0xFF));
}

}  // namespace
}  // namespace kl720::sim::test
