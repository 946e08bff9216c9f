/*
 * Wraps a C stream that is either open or null, and reports use after closing as EBADF. A failed
 * read or rewind closes the stream before throwing, so the reader cannot be used again afterwards.
 */
#include "backuptool/image_file_reader.h"

#include <cerrno>

#include "system/file_platform.h"
#include "system/standard_error.h"

namespace kl720 {

ImageFileReader::ImageFileReader(const std::string& path) {
    file_ = platform::openStreamForReading(path);
    if (file_ == nullptr) {
        throw fileFailure(errno);
    }
}

ImageFileReader::~ImageFileReader() {
    close();
}

std::optional<std::uint8_t> ImageFileReader::nextByte() {
    if (file_ == nullptr) {
        throw fileFailure(EBADF);
    }
    const int c = std::fgetc(file_);
    if (c != EOF) {
        return static_cast<std::uint8_t>(c);
    }
    if (std::ferror(file_) != 0) {
        // Saved first, because closing the stream may change errno.
        const int error = errno;
        close();
        throw fileFailure(error);
    }
    // The stream stays open at a plain end of file, so rewind still works; readByte treats the
    // same end as a failure and closes.
    return std::nullopt;
}

std::uint8_t ImageFileReader::readByte() {
    const auto byte = nextByte();
    if (!byte) {
        close();
        throw readPastEndOfFile();
    }
    return *byte;
}

void ImageFileReader::rewind() {
    if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) {
        const int error = file_ == nullptr ? EBADF : errno;
        close();
        throw fileFailure(error);
    }
}

void ImageFileReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace kl720
