#include "backuptool/image_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "settings/settings_files.h"
#include "settings/standard_error.h"

namespace kl720 {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr int kMostLinksFollowed = 40;

// A backup file that is a symbolic link (into a shared folder, say) is replaced where the link
// leads, so that the link keeps leading to the new image.
std::string whereTheImageLies(const std::string& backupFile) {
    namespace fs = std::filesystem;
    fs::path path = backupFile;
    for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path.string();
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
