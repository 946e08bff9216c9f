#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "system/file_platform.h"

// Paths are the program's UTF-8 texts; they reach the system through its "W" calls, converted
// here and nowhere else.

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
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        default:
            return EIO;
    }
}

// `text` in UTF-16 read as `codePage`; none when it is not valid there.
std::optional<std::wstring> widened(const std::string& text, UINT codePage, DWORD flags) {
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

// A path as the "W" calls take it.
std::wstring wide(const std::string& path) {
    if (auto utf8 = widened(path, CP_UTF8, MB_ERR_INVALID_CHARS)) {
        return *utf8;
    }
    return widened(path, CP_ACP, 0).value_or(std::wstring());
}

std::string narrowed(const std::wstring& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return std::string();
    }
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::filesystem::path systemPath(const std::string& path) {
    return std::filesystem::path(wide(path));
}

std::string programPath(const std::filesystem::path& path) {
    return narrowed(path.wstring());
}

std::FILE* openStreamForReading(const std::string& path) {
    // Plain "rb", as before: the system's C library of older Windows may refuse the "N" that
    // newer ones take for a stream no child program inherits, and these programs start none.
    return ::_wfopen(wide(path).c_str(), L"rb");
}

int openForReading(const std::string& path) {
    return ::_wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int openForWriting(const std::string& path, unsigned permissions) {
    (void)permissions;  // a new file takes its access from its folder
    return ::_wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

int openForAppending(const std::string& path) {
    // The right to write anywhere, not only to append, lets truncateFile cut the file back;
    // appendAll writes at the end all the same. The right to read lets readAt read it and the
    // handle hold tryLockWholeFile's lock. A pipe's name without a pipe fails at once, and a device
    // is opened as it is, for openFileFacts to tell.
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoFor(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool appendAll(int fd, const void* bytes, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        // Both offsets all ones: at the file's end as it is at this write.
        OVERLAPPED atEnd{};
        atEnd.Offset = 0xFFFFFFFFu;
        atEnd.OffsetHigh = 0xFFFFFFFFu;
        DWORD written = 0;
        const DWORD piece = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
        if (!::WriteFile(handle, next, piece, &written, &atEnd)) {
            errno = errnoFor(::GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        size -= written;
    }
    return true;
}

std::optional<OpenFileFacts> openFileFacts(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return std::nullopt;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return OpenFileFacts{};  // a pipe, a console, a device such as NUL
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        errno = errnoFor(::GetLastError());
        return std::nullopt;
    }
    const bool ordinary = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return OpenFileFacts{ordinary, size};
}

std::ptrdiff_t readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const DWORD piece = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
    if (!::ReadFile(handle, buffer, piece, &read, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = errnoFor(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(read);
}

bool truncateFile(int fd, std::uint64_t size) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        errno = errnoFor(::GetLastError());
        return false;
    }
    return true;
}

namespace {

// The whole file: every offset there can be, the lock of earlier versions' appends (one byte far
// past any end of file) included, so that those and these take turns.
constexpr DWORD kWholeLow = 0xFFFFFFFFu;
constexpr DWORD kWholeHigh = 0xFFFFFFFFu;

}  // namespace

LockAttempt tryLockWholeFile(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return LockAttempt::NoLocks;
    }
    OVERLAPPED from{};  // offset 0
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow,
                     kWholeHigh, &from)) {
        return LockAttempt::Held;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        return LockAttempt::HeldByAnother;
    }
    errno = errnoFor(error);
    return LockAttempt::NoLocks;
}

bool unlockFile(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    OVERLAPPED from{};
    if (!::UnlockFileEx(handle, 0, kWholeLow, kWholeHigh, &from)) {
        errno = errnoFor(::GetLastError());
        return false;
    }
    return true;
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

bool reserveSpace(int fd, std::uint64_t size) {
    // The C library writes the zero bytes, which takes their room on the disk or fails with
    // ENOSPC; the file's position stays where writes begin.
    if (size > static_cast<std::uint64_t>(LLONG_MAX)) {
        errno = EFBIG;
        return false;
    }
    const errno_t problem = ::_chsize_s(fd, static_cast<long long>(size));
    if (problem != 0) {
        errno = problem;
        return false;
    }
    return ::_lseeki64(fd, 0, SEEK_SET) == 0;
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
    if (::MoveFileExW(wide(fresh).c_str(), wide(target).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = errnoFor(::GetLastError());
    return false;
}

bool removeFile(const std::string& path) {
    return ::_wunlink(wide(path).c_str()) == 0;
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = errnoFor(::GetLastError());
    return false;
}

namespace {

// The volume and the number a file has on it, which no other file shares while it exists.
std::optional<BY_HANDLE_FILE_INFORMATION> fileIdentity(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return info;
}

}  // namespace

bool leadsToOpenFile(const std::string& path, int fd) {
    const auto open = fileIdentity(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    // No access asked: the name is looked at, not the file read; a folder opens only this way.
    const HANDLE named =
        ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const auto there = fileIdentity(named);
    if (named != INVALID_HANDLE_VALUE) {
        ::CloseHandle(named);
    }
    if (!open || !there) {
        return false;
    }
    // A handle whose file was renamed since it was opened may give no volume (0 under Wine); the
    // file's number, which a rename keeps, still tells it apart.
    const DWORD openVolume = open->dwVolumeSerialNumber;
    const DWORD namedVolume = there->dwVolumeSerialNumber;
    const bool sameVolume = openVolume == 0 || namedVolume == 0 || openVolume == namedVolume;
    return sameVolume && open->nFileIndexHigh == there->nFileIndexHigh &&
           open->nFileIndexLow == there->nFileIndexLow;
}

bool carriesReadOnlyMark(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

std::optional<std::string> currentFolder() {
    wchar_t* folder = ::_wgetcwd(nullptr, 0);
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::string copy = narrowed(folder);
    std::free(folder);
    return copy;
}

}  // namespace kl720::platform
