/*
 * Passes posted ranges to a worker thread that writes them to the file. Posting copies bytes into
 * the image and widens the pending range under the mutex; the worker takes that range, then writes
 * with the mutex released. One condition variable serves both the worker and callers waiting in
 * drain, hence notify_all throughout.
 */
#include "simulator/memory/instrument_image_file_writer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kl720::sim {

ImageFileWriter::ImageFileWriter(std::fstream& file, std::string path,
                                 std::vector<std::uint8_t> image)
    : file_(file),
      path_(std::move(path)),
      posted_(std::move(image)),
      pendingFirst_(posted_.size()) {
    // Started last, when every member the loop uses has been initialised.
    thread_ = std::thread([this] { writeLoop(); });
}

ImageFileWriter::~ImageFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ImageFileWriter::post(std::size_t first, const std::uint8_t* bytes, std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        throwIfFailed();
        std::copy(bytes, bytes + count, posted_.begin() + static_cast<std::ptrdiff_t>(first));
        pendingFirst_ = std::min(pendingFirst_, first);
        pendingEnd_ = std::max(pendingEnd_, first + count);
    }
    changed_.notify_all();
}

void ImageFileWriter::drain() {
    std::unique_lock lock(mutex_);
    // An empty range is not enough: the worker empties it before writing, and writing_ covers that
    // time.
    changed_.wait(lock, [this] { return failed_ || (pendingFirst_ >= pendingEnd_ && !writing_); });
    throwIfFailed();
}

// Call with the mutex held. Since failed_ is never reset, each later post or drain throws as well.
void ImageFileWriter::throwIfFailed() {
    if (failed_) {
        throw std::runtime_error("cannot write the flash image " + path_);
    }
}

void ImageFileWriter::writeLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        // What is still pending at the stop is written first: the destructor follows a drain, or
        // the image is being given up anyway.
        changed_.wait(lock, [this] { return stop_ || pendingFirst_ < pendingEnd_; });
        // After a failure, newly pending ranges are dropped instead of written.
        if (pendingFirst_ >= pendingEnd_ || failed_) {
            if (stop_) {
                return;
            }
            pendingFirst_ = posted_.size();
            pendingEnd_ = 0;
            continue;
        }
        const std::size_t first = pendingFirst_;
        // A private copy, because post may change posted_ while the mutex is released.
        const std::vector<std::uint8_t> range(
            posted_.begin() + static_cast<std::ptrdiff_t>(first),
            posted_.begin() + static_cast<std::ptrdiff_t>(pendingEnd_));
        pendingFirst_ = posted_.size();
        pendingEnd_ = 0;
        writing_ = true;
        lock.unlock();
        file_.seekp(static_cast<std::streamoff>(first));
        file_.write(reinterpret_cast<const char*>(range.data()),
                    static_cast<std::streamsize>(range.size()));
        file_.flush();
        const bool written = static_cast<bool>(file_);
        lock.lock();
        writing_ = false;
        failed_ = failed_ || !written;
        changed_.notify_all();
    }
}

}  // namespace kl720::sim
