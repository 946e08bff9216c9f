/*
 * Checks the SHA-256 digest against published values, then against itself with the input cut into
 * different pieces, and lastly on a file. Text goes in through any number of add calls, and
 * hexDigest closes the computation, so digestOf uses a new object for each text.
 */
#include "system/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/temp_folder.h"

namespace kl720::test {
namespace {

std::string digestOf(const std::string& text) {
    Sha256 hash;
    // An empty text adds zero bytes and must still give a digest, the one of the empty message.
    hash.add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return hash.hexDigest();
}

// The examples published with the standard, and the lengths around the padding's edges (55, 56
// and 64 bytes need one more block or not), checked against the same text fed byte by byte.
TEST(Sha256, GivesThePublishedDigests) {
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    Sha256 million;
    // One thousand times 1000 bytes make the million. 1000 is 15 blocks of 64 and 40 bytes more,
    // so most pieces end inside a block and the rest must be carried over.
    const std::vector<std::uint8_t> chunk(1000, 'a');
    for (int i = 0; i < 1000; ++i) {
        million.add(chunk.data(), chunk.size());
    }
    EXPECT_EQ(million.hexDigest(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, GivesTheSameDigestWhateverThePiecesAroundABlocksEdge) {
    // The padding takes at least 9 bytes, one marker and an 8-byte length. 55 + 9 = 64 fills one
    // block exactly, while 56 spills into a second. 119 is 64 + 55, the same edge one block later.
    for (const std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 128u}) {
        const std::string text(length, 'k');
        Sha256 byByte;
        for (const char c : text) {
            const auto byte = static_cast<std::uint8_t>(c);
            byByte.add(&byte, 1);
        }
        EXPECT_EQ(byByte.hexDigest(), digestOf(text)) << length << " bytes";
    }
}

TEST(FileSha256, DigestsAWholeFileAndNothingForAFileThatCannotBeRead) {
    TempFolder folder;
    const std::string path = folder.file("KL760.h86");
    writeBytes(path, {'a', 'b', 'c'});
    EXPECT_EQ(fileSha256(path), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An unreadable file gives no digest at all, so it cannot be mistaken for an empty file, which
    // has one.
    EXPECT_EQ(fileSha256(folder.file("missing.h86")), std::nullopt);
}

}  // namespace
}  // namespace kl720::test
