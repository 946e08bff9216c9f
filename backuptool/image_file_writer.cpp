#include "backuptool/image_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "settings/settings_files.h"
#include "settings/standard_error.h"

namespace kl720 {

namespace {

constexpr mode_t kPermissionBits = 07777;

}  // namespace

ImageFileWriter::ImageFileWriter(std::string backupFile)
    : backupFile_(std::move(backupFile)), pendingFile_(pendingPath(backupFile_)) {
    if (backupFile_.empty()) {
        throw fileFailure(ENOENT);
    }
    if (markedReadOnly(backupFile_)) {
        throw fileFailure(EACCES);
    }
    struct stat previous {};
    const bool hadPrevious = ::stat(backupFile_.c_str(), &previous) == 0;
    fd_ = ::open(pendingFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw fileFailure(errno);
    }
    // The new image takes the place of the old one with the access the operator gave it.
    if (hadPrevious && ::fchmod(fd_, previous.st_mode & kPermissionBits) != 0) {
        fail(errno);
    }
}

ImageFileWriter::~ImageFileWriter() {
    abandon();
}

void ImageFileWriter::append(std::uint8_t byte) {
    while (true) {
        const ssize_t n = ::write(fd_, &byte, 1);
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
    if (::fsync(fd_) != 0) {
        fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(errno);
    }
    if (::rename(pendingFile_.c_str(), backupFile_.c_str()) != 0) {
        fail(errno);
    }
    pendingFile_.clear();
}

void ImageFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!pendingFile_.empty()) {
        ::unlink(pendingFile_.c_str());
        pendingFile_.clear();
    }
}

void ImageFileWriter::fail(int errorCode) {
    abandon();
    throw fileFailure(errorCode);
}

}  // namespace kl720
