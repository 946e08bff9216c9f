#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/sha256.h"
#include "system/termination_cleanup.h"

namespace kl720 {

// Writes a backup image without putting the previous one at risk: the bytes go, as they arrive,
// to a new file beside the backup file, which takes the backup file's place in one step (a
// rename) only once the image is complete. An image that is abandoned, or never committed,
// is removed and the previous image stays as it was. Each writer's new file has a name of its
// own, so that two backups into one image at once (two programs, or a program and a window) never
// write into the same file: the image is always one instrument's, whole.
class ImageFileWriter {
  public:
    // Creates the new file, with the room for `expectedBytes` taken on the disk at once, so that
    // a disk too full for the image is found before its first byte. Throws StandardError when it
    // cannot be created or the disk has no such room, and when the backup file is marked
    // read-only, as a read-only file is refused even for an administrator. When the backup file is
    // a symbolic link, the image is written beside the file it leads to and replaces that file.
    explicit ImageFileWriter(const std::string& backupFile, std::uint64_t expectedBytes = 0);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // Appends one byte at once. Throws StandardError (the new file is removed first).
    void append(std::uint8_t byte);
    // Flushes the new file to the disk and puts it in place of the backup file. Returns the
    // SHA-256 of the bytes this writer put there, whatever another program writes to the backup
    // file afterwards. Throws StandardError (the new file is removed first, the backup file stays
    // as it was).
    std::string commit();
    // Closes and removes the new file; the backup file is not touched.
    void abandon();

    // The file the image replaces, links followed.
    const std::string& imageFile() const { return backupFile_; }
    // Where the image is written until it is committed, beside the file it replaces; empty once
    // committed or abandoned.
    const std::string& pendingFile() const { return pendingFile_; }

    // Throws the StandardError that writing a new image of `expectedBytes` into `backupFile` would
    // meet: a backup file marked read-only or that is a folder, a folder that takes no new file, a
    // name too long, a disk without room for the image. Creates a new file of that size and
    // removes it to learn it, so that a backup learns it before the first byte goes to the
    // instrument.
    static void checkCanReplace(const std::string& backupFile, std::uint64_t expectedBytes = 0);
    // The new files of writers of `backupFile` that are still beside it: those being written, or
    // left by a program that was killed.
    static std::vector<std::string> pendingFilesBeside(const std::string& backupFile);

  private:
    [[noreturn]] void fail(int errorCode);

    std::string backupFile_;
    std::string pendingFile_;
    int fd_ = -1;
    Sha256 written_;
    std::uint64_t writtenBytes_ = 0;
    platform::RemovalMark removalMark_;
};

}  // namespace kl720
