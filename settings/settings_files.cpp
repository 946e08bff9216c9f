/*
 * Keeps each setting as the first line of its own file. Loading tests that the file opens, then
 * reads it, or saves the default and returns that. Saving writes a sibling file, flushes it and
 * renames it over the old one, so a reader finds either the old value or the new one whole. A
 * failed system call there is thrown with its errno.
 */
#include "settings/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/standard_error.h"

namespace kl720 {

namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        // Given up before the close, so the destructor cannot close the same number again, even
        // when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw fileFailure(errno);
        }
        // A write may take only part: if 4 of 10 bytes go out, the next call starts at byte 4 with
        // 6 left.
        done += static_cast<std::size_t>(n);
    }
}

std::string readValue(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        throw fileFailure(errno);
    }
    std::string content;
    char buffer[256];
    while (true) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw fileFailure(errno);
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (!file.close()) {
        throw fileFailure(errno);
    }
    // Either end-of-line character ends the value: "COM3\r\n" gives "COM3", and an empty file
    // gives an empty value.
    const std::size_t lineEnd = content.find_first_of("\r\n");
    return lineEnd == std::string::npos ? content : content.substr(0, lineEnd);
}

}  // namespace

bool markedReadOnly(const std::string& path) {
    struct stat info {};
    // Mode 0444 counts as marked, 0644 does not. A path that stat cannot examine is not marked, so
    // a first save goes ahead.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool fileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    return ::close(fd) == 0;
}

std::string loadSetting(const std::string& path, const std::string& defaultValue) {
    if (fileExists(path)) {
        return readValue(path);
    }
    saveSetting(path, defaultValue);
    return defaultValue;
}

std::optional<std::string> readExistingSetting(const std::string& path) {
    if (!fileExists(path)) {
        return std::nullopt;
    }
    return readValue(path);
}

void saveSetting(const std::string& path, const std::string& value) {
    // The rename below needs write access to the folder, not to the old file, so without this test
    // it would replace a read-only one.
    if (markedReadOnly(path)) {
        throw fileFailure(EACCES);
    }
    const std::string fresh = path + ".new";
    FileDescriptor file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        throw fileFailure(errno);
    }
    try {
        writeAll(file.get(), value);
        // Flushed before the rename, so that the final name does not lead to content still missing
        // from the disk.
        if (::fsync(file.get()) != 0) {
            throw fileFailure(errno);
        }
        if (!file.close()) {
            throw fileFailure(errno);
        }
        if (::rename(fresh.c_str(), path.c_str()) != 0) {
            throw fileFailure(errno);
        }
    } catch (const StandardError&) {
        ::unlink(fresh.c_str());
        throw;
    }
}

}  // namespace kl720
