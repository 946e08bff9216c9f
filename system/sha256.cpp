/*
 * Hashes bytes in the order they arrive, holding at most one unfinished 64-byte block between
 * calls. add fills that block and passes it, once full, to compressBlock, which folds it into the
 * eight state words; hexDigest sends the padding through the same add and then prints the state.
 * The padding changes both the state and the byte count, so one object yields one digest.
 * fileSha256 runs a file through the class in pieces of up to 16384 bytes and returns nothing if
 * opening or reading fails.
 */
#include "system/sha256.h"

#include <algorithm>
#include <cerrno>

#include "system/file_platform.h"

namespace kl720 {

namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> kInitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// bits must lie from 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value. The calls here use 2 to 25.
constexpr std::uint32_t rotateRight(std::uint32_t value, unsigned bits) {
    return (value >> bits) | (value << (32u - bits));
}

std::uint32_t bigEndianWord(const std::uint8_t* bytes) {
    // Each byte is widened before its shift, since it would otherwise promote to a signed int that
    // 0x80 << 24 overflows. Bytes 01 02 03 04 give 0x01020304 whatever the host's byte order.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

Sha256::Sha256() : state_(kInitialState) {}

void Sha256::compressBlock(const std::uint8_t* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t i = 0; i < 16; ++i) {
        schedule[i] = bigEndianWord(block + 4 * i);
    }
    // Each new word needs only words already filled: at i = 16 it reads 0, 1, 9 and 14. The sums
    // are meant to wrap at 32 bits.
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t w15 = schedule[i - 15];
        const std::uint32_t w2 = schedule[i - 2];
        const std::uint32_t s0 = rotateRight(w15, 7) ^ rotateRight(w15, 18) ^ (w15 >> 3);
        const std::uint32_t s1 = rotateRight(w2, 17) ^ rotateRight(w2, 19) ^ (w2 >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t sum1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + sum1 + choice + kRoundConstants[i] + schedule[i];
        const std::uint32_t sum0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = sum0 + majority;
        // The shift runs from h down to a so that each variable takes its neighbour's old value;
        // t1 and t2 are computed first because they read values overwritten here.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the earlier state, not put in its place, so the digest
    // depends on every block before this one.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

// With 60 bytes pending, adding 10 takes 4 to complete the block, then leaves 6 pending. A count
// of 0 changes nothing.
void Sha256::add(const std::uint8_t* bytes, std::size_t count) {
    totalBytes_ += count;
    while (count > 0) {
        const std::size_t taken = std::min(count, pending_.size() - pendingCount_);
        std::copy(bytes, bytes + taken,
                  pending_.begin() + static_cast<std::ptrdiff_t>(pendingCount_));
        pendingCount_ += taken;
        bytes += taken;
        count -= taken;
        // Emptying a full block at once keeps pendingCount_ below 64, so the next pass has room
        // for at least one byte and the loop advances.
        if (pendingCount_ == pending_.size()) {
            compressBlock(pending_.data());
            pendingCount_ = 0;
        }
    }
}

std::string Sha256::hexDigest() {
    // The message ends with a one bit, zeros up to 8 bytes short of a block's end, then its length
    // in bits.
    const std::uint64_t bitCount = totalBytes_ * 8u;
    const std::uint8_t one = 0x80;
    // add counts padding in totalBytes_ too, which is why bitCount is taken before this call.
    add(&one, 1);
    const std::uint8_t zero = 0;
    // A 3-byte message stands at 4 after the 0x80 byte and gets 52 zeros. One that stands at 60
    // gets 4 zeros to finish its block, then 56 in a further block.
    while (pendingCount_ != 56) {
        add(&zero, 1);
    }
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        // The highest byte goes first: 24 bits are written as seven zero bytes and 0x18. These 8
        // bytes fill the last block, so add compresses it and nothing stays pending.
        length[i] = static_cast<std::uint8_t>(bitCount >> (56 - 8 * i));
    }
    add(length, sizeof length);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint32_t word : state_) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex.push_back(kDigits[(word >> shift) & 0xFu]);
        }
    }
    return hex;
}

std::optional<std::string> fileSha256(const std::string& path, std::uint64_t mostBytes) {
    const int fd = platform::openForReading(path);
    if (fd < 0) {
        return std::nullopt;
    }
    Sha256 hash;
    std::uint8_t buffer[16384];
    bool whole = true;
    std::uint64_t left = mostBytes;
    while (left > 0) {
        // The minimum is taken in 64 bits and only then narrowed, so a large limit is not cut
        // short where size_t has 32 bits.
        const std::size_t asked =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
        const std::ptrdiff_t got = platform::readSome(fd, buffer, asked);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            // An interrupted read delivered nothing, so left stands unchanged and the same request
            // is made again.
            if (errno == EINTR) {
                continue;
            }
            whole = false;
            break;
        }
        hash.add(buffer, static_cast<std::size_t>(got));
        left -= static_cast<std::uint64_t>(got);
    }
    platform::closeFile(fd);
    if (!whole) {
        return std::nullopt;
    }
    return hash.hexDigest();
}

}  // namespace kl720
