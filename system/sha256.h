#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kl720 {

// SHA-256 (FIPS 180-4), fed in pieces of any size.
class Sha256 {
  public:
    Sha256();
    void add(const std::uint8_t* bytes, std::size_t count);
    // The digest of everything added, as 64 lower-case hexadecimal digits. Ends the hash: call it
    // once.
    std::string hexDigest();

  private:
    void compressBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingCount_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// The digest of a file's first `mostBytes` bytes (all of a shorter file), or none when they cannot
// be read. A run digests only the bytes it uses: the rest of a file, as long as it may be, is
// never read.
std::optional<std::string> fileSha256(const std::string& path,
                                      std::uint64_t mostBytes = UINT64_MAX);

}  // namespace kl720
