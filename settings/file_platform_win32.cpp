#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "settings/file_platform.h"

// Paths are the program's narrow strings, read in the system's ANSI code page by the C library
// and by the "A" functions alike.

namespace kl720::platform {

namespace {

// The C library's calls take an int count.
unsigned countFor(std::size_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
}

int errnoFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        default:
            return EIO;
    }
}

}  // namespace

int openForReading(const std::string& path) {
    return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int openForWriting(const std::string& path, unsigned permissions) {
    (void)permissions;  // a new file takes its access from its folder
    return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

int openForAppending(const std::string& path) {
    // A handle with the right to append alone writes at the file's end, in one piece, at every
    // write; the C library's own append mode seeks first and writes after.
    const HANDLE handle = ::CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoFor(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size) {
    return ::_read(fd, buffer, countFor(size));
}

std::ptrdiff_t writeSome(int fd, const void* bytes, std::size_t size) {
    return ::_write(fd, bytes, countFor(size));
}

bool closeFile(int fd) {
    return ::_close(fd) == 0;
}

bool flushToDisk(int fd) {
    return ::_commit(fd) == 0;  // FlushFileBuffers on the file's handle
}

bool copyPermissions(const std::string& model, int fd) {
    // A file's access on Windows lies in its folder's access list, which the new file inherits.
    // The one mode it has of its own, the read-only attribute, is refused before any write.
    (void)model;
    (void)fd;
    return true;
}

bool replaceFile(const std::string& fresh, const std::string& target) {
    // rename() refuses a target that exists; this replaces it, and returns once the move is on
    // the disk.
    if (::MoveFileExA(fresh.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = errnoFor(::GetLastError());
    return false;
}

bool removeFile(const std::string& path) {
    return ::_unlink(path.c_str()) == 0;
}

bool placeUnlessPresent(const std::string& fresh, const std::string& target) {
    // Without the replace flag the move refuses a target that exists.
    if (::MoveFileExA(fresh.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : errnoFor(error);
    return false;
}

bool carriesReadOnlyMark(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::uint64_t> openFileSize(std::FILE* file) {
    struct _stat64 info {};
    if (::_fstat64(::_fileno(file), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

std::optional<std::string> currentFolder() {
    char* folder = ::_getcwd(nullptr, 0);
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::string copy(folder);
    std::free(folder);
    return copy;
}

}  // namespace kl720::platform
