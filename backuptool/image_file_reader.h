#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace kl720 {

// Reads a backup image one byte at a time, read-only (a read-only image can be restored).
class ImageFileReader {
  public:
    // Throws StandardError when the file cannot be opened.
    explicit ImageFileReader(const std::string& path);
    ~ImageFileReader();
    ImageFileReader(const ImageFileReader&) = delete;
    ImageFileReader& operator=(const ImageFileReader&) = delete;

    // The next byte, or none at the end of the file. Throws StandardError when reading fails.
    std::optional<std::uint8_t> nextByte();
    // The next byte; running past the end of the file throws StandardError as any other failure.
    std::uint8_t readByte();
    // Back to the first byte. Throws StandardError.
    void rewind();
    void close();

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace kl720
