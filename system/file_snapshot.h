#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "system/standard_error.h"

namespace kl720 {

// How much of a file a run reads: the first `mostBytes` bytes, whatever follows them (a backup
// image), or the whole file, refused when it holds more than `mostBytes` (a ".h86" file, which is
// sent to its end).
struct FileExtent {
    std::uint64_t mostBytes = 0;
    bool whole = false;

    friend bool operator<(const FileExtent& a, const FileExtent& b) {
        return std::pair(a.mostBytes, a.whole) < std::pair(b.mostBytes, b.whole);
    }
};

// A file as one reading of it found it. The file is read at the first call that needs its bytes
// and never again: what a run checks, digests for the journal and then sends or compares are the
// same bytes, so a file changed between the check and its use cannot pass a check it would fail.
class FileSnapshot {
  public:
    FileSnapshot(std::string path, FileExtent extent);

    const std::string& path() const { return path_; }

    // The bytes the extent takes. Throws StandardError when the file cannot be opened or read, or
    // holds more than a whole extent's bound; every later call throws the same again.
    std::string_view bytes();
    // The SHA-256 of bytes(), or none where bytes() throws.
    std::optional<std::string> sha256();
    // Whether there was a file to read: false only when no file was found under the name, a file
    // that could not be read being one that is there.
    bool found();

  private:
    void take();

    std::string path_;
    FileExtent extent_;
    bool taken_ = false;
    std::string bytes_;
    std::optional<StandardError> failure_;
    bool missing_ = false;
};

// The files one run reads, each read once, whoever asks for it first: the checks before the
// first byte, the journal for its digest, then the run itself.
class RunFiles {
  public:
    // The one snapshot of the file `path` leads to, with this extent, made at the first request:
    // a name and a full path, or a link, that lead to one place share it.
    FileSnapshot& snapshot(const std::string& path, FileExtent extent);

  private:
    std::map<std::pair<std::filesystem::path, FileExtent>, std::unique_ptr<FileSnapshot>>
        snapshots_;
};

}  // namespace kl720
