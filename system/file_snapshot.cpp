/*
 * Reads a file into memory once and answers every later question from that copy. bytes() and
 * found() trigger take() on first use, which records either the content or a failure, and sha256()
 * goes through bytes(). RunFiles keys snapshots by resolved place and extent, so different
 * spellings of one file share a reading.
 */
#include "system/file_snapshot.h"

#include <algorithm>
#include <cerrno>

#include "system/file_places.h"
#include "system/file_platform.h"
#include "system/sha256.h"

namespace kl720 {

namespace {

// Reads up to `mostBytes` bytes from the open file; errno is kept when it fails.
bool readUpTo(int fd, std::uint64_t mostBytes, std::string& bytes) {
    char buffer[16384];
    while (bytes.size() < mostBytes) {
        const std::uint64_t left = mostBytes - bytes.size();
        // A bound of 20000 asks for at most 16384 bytes, then 3616 if the first read filled the
        // buffer.
        const std::size_t asked =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
        const std::ptrdiff_t got = platform::readSome(fd, buffer, asked);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

FileSnapshot::FileSnapshot(std::string path, FileExtent extent)
    : path_(std::move(path)), extent_(extent) {}

std::string_view FileSnapshot::bytes() {
    if (!taken_) {
        take();
    }
    if (failure_) {
        throw *failure_;
    }
    return bytes_;
}

std::optional<std::string> FileSnapshot::sha256() {
    try {
        const std::string_view taken = bytes();
        Sha256 hash;
        hash.add(reinterpret_cast<const std::uint8_t*>(taken.data()), taken.size());
        return hash.hexDigest();
    } catch (const StandardError&) {
        return std::nullopt;
    }
}

bool FileSnapshot::found() {
    if (!taken_) {
        take();
    }
    return !missing_;
}

// A whole extent reads one byte past its bound, to know whether the file ends within it.
void FileSnapshot::take() {
    // Set before the attempt, so a failure is remembered too and not retried.
    taken_ = true;
    const int fd = platform::openForReading(path_);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means a folder in the path is not a folder, so no file can be there either.
        missing_ = error == ENOENT || error == ENOTDIR;
        failure_ = fileFailure(error);
        return;
    }
    // With a whole bound of 100 this asks for 101, and 101 bytes received means too large. At
    // UINT64_MAX adding one would wrap to 0 and read nothing.
    const std::uint64_t asked =
        extent_.whole && extent_.mostBytes < UINT64_MAX ? extent_.mostBytes + 1 : extent_.mostBytes;
    const bool read = readUpTo(fd, asked, bytes_);
    // Copied before the close, which may overwrite errno.
    const int error = errno;
    platform::closeFile(fd);
    if (!read) {
        failure_ = fileFailure(error);
    } else if (extent_.whole && bytes_.size() > extent_.mostBytes) {
        failure_ = fileTooLarge(extent_.mostBytes);
    }
    if (failure_) {
        bytes_.clear();
    }
}

FileSnapshot& RunFiles::snapshot(const std::string& path, FileExtent extent) {
    const std::optional<std::filesystem::path> place = placeNamed(path);
    // A new key yields a null pointer here, filled just below; the snapshot keeps the first
    // caller's spelling of the path.
    std::unique_ptr<FileSnapshot>& kept =
        snapshots_[{place.value_or(platform::systemPath(path)), extent}];
    if (!kept) {
        kept = std::make_unique<FileSnapshot>(path, extent);
    }
    return *kept;
}

}  // namespace kl720
