#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

// The file calls that differ between POSIX and Windows, with one source file for each platform.
// A descriptor is the C library's file number. Every failure leaves an errno code in errno, as
// the standard error texts are keyed on errno codes.
namespace kl720::platform {

// A path of the program's, in UTF-8, as the standard library's file system calls take it, and
// back. On Windows a name that is no UTF-8 (written by an older program in the system's code
// page) is read in that code page.
std::filesystem::path systemPath(const std::string& path);
std::string programPath(const std::filesystem::path& path);

// An existing file opened for reading as a C stream, or none.
std::FILE* openStreamForReading(const std::string& path);

// An existing file opened for reading, or -1. Files are never inherited by child programs and
// never see their line ends translated.
int openForReading(const std::string& path);
// A file created, or emptied, for writing, or -1. `permissions` are the POSIX mode bits of a new
// file; on Windows a new file takes its access from its folder.
int openForWriting(const std::string& path, unsigned permissions);
// A file opened for reading and for writes that all land at its end, made empty when it is not
// there, or -1. The open never waits, whatever the path names (a FIFO without a reader, a
// device): what is opened may be no ordinary file, which openFileFacts tells.
int openForAppending(const std::string& path);
// Writes all of `bytes` at the end of a file from openForAppending; a write cut short goes on
// with the rest. False, with errno set, when it cannot: part of the bytes may then be written.
bool appendAll(int fd, const void* bytes, std::size_t size);
// What an open file is: an ordinary file (no folder, FIFO or device), and its size.
struct OpenFileFacts {
    bool ordinary = false;
    std::uint64_t size = 0;
};
std::optional<OpenFileFacts> openFileFacts(int fd);
// The bytes read at `offset` of a file from openForAppending, or -1.
std::ptrdiff_t readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
// Cuts the file back to `size` bytes.
bool truncateFile(int fd, std::uint64_t size);
// Takes the room for the first `size` bytes of a file from openForWriting on the disk now, so that
// writing them later cannot find the disk full; the file then holds that many zero bytes, and the
// next write lands at its start. False, with errno set (ENOSPC when the disk is full), when it
// cannot.
bool reserveSpace(int fd, std::uint64_t size);
// One try, without waiting, for this descriptor alone to hold the lock on the whole file, against
// every other descriptor that takes it, in this program or another; once held, it stays until
// unlockFile or its close. On POSIX it keeps away the others' locks alone; on Windows their reads
// and writes too. NoLocks, with errno set, where the file system keeps none.
enum class LockAttempt { Held, HeldByAnother, NoLocks };
LockAttempt tryLockWholeFile(int fd);
bool unlockFile(int fd);
// The bytes read or written, or -1; a call cut short by a signal fails with EINTR.
std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size);
std::ptrdiff_t writeSome(int fd, const void* bytes, std::size_t size);
bool closeFile(int fd);
// Returns once what was written through `fd` is on the disk.
bool flushToDisk(int fd);
// Gives `fd`'s file the access `model` has, when `model` exists.
bool copyPermissions(const std::string& model, int fd);
// Puts `fresh` in the place of `target` in one step, `target` there or not.
bool replaceFile(const std::string& fresh, const std::string& target);
bool removeFile(const std::string& path);
// Gives `from` the name `to` in one step, only when no file has that name: never replaces one.
// Fails with EEXIST when `to` is taken.
bool renameWithoutReplacing(const std::string& from, const std::string& to);
// True when `path` leads to the file open as `fd`; false when it leads to another file or to none
// (the file was renamed or removed since it was opened).
bool leadsToOpenFile(const std::string& path, int fd);

// True when the file exists and carries the mark that refuses every write to it: no write bit at
// all on POSIX, the read-only attribute on Windows.
bool carriesReadOnlyMark(const std::string& path);

// This process's number, unique among the processes running.
unsigned long processId();

// The process's current folder, or none.
std::optional<std::string> currentFolder();

}  // namespace kl720::platform
