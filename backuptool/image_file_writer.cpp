#include "backuptool/image_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "system/file_platform.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "system/termination_cleanup.h"

namespace kl720 {

namespace {

constexpr int kMostLinksFollowed = 40;

// A backup file that is a symbolic link (into a shared folder, say) is replaced where the link
// leads, so that the link keeps leading to the new image.
std::string whereTheImageLies(const std::string& backupFile) {
    namespace fs = std::filesystem;
    fs::path path = platform::systemPath(backupFile);
    for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return platform::programPath(path);
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            throw fileFailure(error.value());
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw fileFailure(ELOOP);
}

}  // namespace

ImageFileWriter::ImageFileWriter(const std::string& backupFile) {
    if (backupFile.empty()) {
        throw fileFailure(ENOENT);
    }
    backupFile_ = whereTheImageLies(backupFile);
    pendingFile_ = pendingPath(backupFile_);
    if (markedReadOnly(backupFile_)) {
        throw fileFailure(EACCES);
    }
    fd_ = platform::openForWriting(pendingFile_, 0666);
    if (fd_ < 0) {
        throw fileFailure(errno);
    }
    // A program killed from here on leaves no half-written image beside the backup file.
    platform::markForRemovalOnTermination(pendingFile_);
    // The new image takes the place of the old one with the access the operator gave it.
    if (!platform::copyPermissions(backupFile_, fd_)) {
        fail(errno);
    }
}

ImageFileWriter::~ImageFileWriter() {
    abandon();
}

void ImageFileWriter::append(std::uint8_t byte) {
    while (true) {
        const std::ptrdiff_t n = platform::writeSome(fd_, &byte, 1);
        if (n == 1) {
            return;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        fail(n < 0 ? errno : ENOSPC);
    }
}

void ImageFileWriter::commit() {
    if (!platform::flushToDisk(fd_)) {
        fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (!platform::closeFile(fd)) {
        fail(errno);
    }
    if (!platform::replaceFile(pendingFile_, backupFile_)) {
        fail(errno);
    }
    // Unmarked only once in place: a signal just before would find nothing to remove.
    platform::unmarkForRemovalOnTermination();
    pendingFile_.clear();
}

void ImageFileWriter::abandon() {
    if (fd_ >= 0) {
        platform::closeFile(fd_);
        fd_ = -1;
    }
    if (!pendingFile_.empty()) {
        platform::removeFile(pendingFile_);
        platform::unmarkForRemovalOnTermination();
        pendingFile_.clear();
    }
}

void ImageFileWriter::fail(int errorCode) {
    abandon();
    throw fileFailure(errorCode);
}

}  // namespace kl720
