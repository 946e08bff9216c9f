#pragma once

#include <cstdint>
#include <string>

namespace kl720 {

// Writes a backup image without putting the previous one at risk: the bytes go, as they arrive,
// to a new file beside the backup file, which takes the backup file's place in one step (a
// rename) only once the image is complete. An image that is abandoned, or never committed,
// is removed and the previous image stays as it was.
class ImageFileWriter {
  public:
    // Creates the new file. Throws StandardError when it cannot be created, and when the backup
    // file is marked read-only, as a read-only file is refused even for an administrator. When
    // the backup file is a symbolic link, the image is written beside the file it leads to and
    // replaces that file.
    explicit ImageFileWriter(const std::string& backupFile);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // Appends one byte at once. Throws StandardError (the new file is removed first).
    void append(std::uint8_t byte);
    // Flushes the new file to the disk and puts it in place of the backup file. Throws
    // StandardError (the new file is removed first, the backup file stays as it was).
    void commit();
    // Closes and removes the new file; the backup file is not touched.
    void abandon();

    // The file the image replaces, links followed.
    const std::string& imageFile() const { return backupFile_; }
    // Where the image is written until it is committed, beside the file it replaces.
    static std::string pendingPath(const std::string& backupFile) { return backupFile + ".new"; }

  private:
    [[noreturn]] void fail(int errorCode);

    std::string backupFile_;
    std::string pendingFile_;
    int fd_ = -1;
};

}  // namespace kl720
