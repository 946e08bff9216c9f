/*
 * Reads and writes settings files that hold one value each. Loading first tests that the file
 * opens, then opens it again to read; if the test fails, the default is saved and returned. Saving
 * writes a file beside the target, flushes and closes it, then replaces the target, in that order.
 * A step that fails while reading or saving becomes a StandardError built from errno.
 */
#include "system/settings_files.h"

#include <cerrno>

#include "system/file_platform.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

// Owns one descriptor and closes it on destruction, so an exception between open and close does
// not leak it. Copies are barred because two owners would close the same number twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            platform::closeFile(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = fd_;
        // Forgotten before closing, so the destructor does not close the number a second time,
        // even when this close fails.
        fd_ = -1;
        return platform::closeFile(fd);
    }

  private:
    int fd_;
};

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::ptrdiff_t n = platform::writeSome(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw fileFailure(errno);
        }
        // A write may take only part: with 4 of 10 bytes taken, the next call starts at offset 4
        // and offers 6.
        done += static_cast<std::size_t>(n);
    }
}

std::string readValue(const std::string& path) {
    FileDescriptor file(platform::openForReading(path));
    if (file.get() < 0) {
        throw fileFailure(errno);
    }
    std::string content;
    char buffer[256];
    while (true) {
        const std::ptrdiff_t n = platform::readSome(file.get(), buffer, sizeof buffer);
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
    const std::size_t lineEnd = content.find_first_of("\r\n");
    // Content "a\r\nb" gives "a", and an empty file gives an empty value.
    return lineEnd == std::string::npos ? content : content.substr(0, lineEnd);
}

}  // namespace

bool markedReadOnly(const std::string& path) {
    return platform::carriesReadOnlyMark(path);
}

bool fileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const int fd = platform::openForReading(path);
    if (fd < 0) {
        return false;
    }
    return platform::closeFile(fd);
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
    // Checked before the fresh file is opened, so a refusal leaves nothing behind.
    if (markedReadOnly(path)) {
        throw fileFailure(EACCES);
    }
    const std::string fresh = path + ".new";
    FileDescriptor file(platform::openForWriting(fresh, 0644));
    if (file.get() < 0) {
        throw fileFailure(errno);
    }
    try {
        writeAll(file.get(), value);
        // Flushed before the replacement, or a crash could leave the final name pointing at
        // content that never reached the disk.
        if (!platform::flushToDisk(file.get())) {
            throw fileFailure(errno);
        }
        if (!file.close()) {
            throw fileFailure(errno);
        }
        if (!platform::replaceFile(fresh, path)) {
            throw fileFailure(errno);
        }
    } catch (const StandardError&) {
        // The exception already holds its error, so this removal cannot change the reported cause.
        platform::removeFile(fresh);
        throw;
    }
}

}  // namespace kl720
