#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "system/file_platform.h"

namespace kl720::platform {

std::filesystem::path systemPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string programPath(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* openStreamForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rbe");  // "e": not inherited by child programs
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int openForWriting(const std::string& path, unsigned permissions) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                  static_cast<mode_t>(permissions));
}

int openForAppending(const std::string& path) {
    // O_NONBLOCK: opening a FIFO without a reader, or a device, would otherwise wait. It changes
    // nothing for an ordinary file. O_NOCTTY: a terminal named here does not become the program's.
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  static_cast<mode_t>(0666));
}

bool appendAll(int fd, const void* bytes, std::size_t size) {
    // A file opened with O_APPEND takes each write at its end.
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<OpenFileFacts> openFileFacts(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return OpenFileFacts{S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

std::ptrdiff_t readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

bool truncateFile(int fd, std::uint64_t size) {
    while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool reserveSpace(int fd, std::uint64_t size) {
    // posix_fallocate returns its error rather than setting errno; where a file system cannot
    // allocate ahead, the C library writes the zero bytes itself.
    int problem = 0;
    do {
        problem = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (problem == EINTR);
    if (problem != 0) {
        errno = problem;
        return false;
    }
    return true;
}

LockAttempt tryLockWholeFile(int fd) {
    // flock() and not fcntl(): its lock belongs to the open file, so that two threads of one
    // program, each with its own open, take turns as two programs do.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return LockAttempt::HeldByAnother;
        }
        if (errno != EINTR) {
            return LockAttempt::NoLocks;
        }
    }
    return LockAttempt::Held;
}

bool unlockFile(int fd) {
    return ::flock(fd, LOCK_UN) == 0;
}

std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

std::ptrdiff_t writeSome(int fd, const void* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

bool closeFile(int fd) {
    return ::close(fd) == 0;
}

bool flushToDisk(int fd) {
    return ::fsync(fd) == 0;
}

bool copyPermissions(const std::string& model, int fd) {
    constexpr mode_t kPermissionBits = 07777;
    struct stat previous {};
    if (::stat(model.c_str(), &previous) != 0) {
        return true;
    }
    return ::fchmod(fd, previous.st_mode & kPermissionBits) == 0;
}

bool replaceFile(const std::string& fresh, const std::string& target) {
    return ::rename(fresh.c_str(), target.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    // A file system that cannot refuse the replacement itself (some network shares): the name is
    // looked at first. Only the journal's writers make such names, one at a time under its lock.
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool leadsToOpenFile(const std::string& path, int fd) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool carriesReadOnlyMark(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

std::optional<std::string> currentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return std::nullopt;
    }
    return std::string(buffer);
}

}  // namespace kl720::platform
