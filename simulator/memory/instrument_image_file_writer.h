#pragma once

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kl720::sim {

// Keeps a file equal to an image of fixed size, writing on a thread of its own: a write that the
// system holds back (a full page cache on a slow disk) then delays the file, never the
// instrument's next answer. The file lags the image by whatever was posted last.
class ImageFileWriter {
  public:
    // `file` is open for writing and holds `image`. A range posted while another waits is written
    // together with it, gap included, so the writer keeps the whole image.
    ImageFileWriter(std::fstream& file, std::string path, std::vector<std::uint8_t> image);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // Hands over the bytes at [first, first + count) of the image; returns at once. A write that
    // failed since the last call throws here.
    void post(std::size_t first, const std::uint8_t* bytes, std::size_t count);
    // Returns once everything posted is in the file; throws when a write failed.
    void drain();

  private:
    void writeLoop();
    void throwIfFailed();

    std::fstream& file_;
    std::string path_;
    std::vector<std::uint8_t> posted_;  // the image as last posted
    std::size_t pendingFirst_;          // the posted range not yet written
    std::size_t pendingEnd_ = 0;
    bool writing_ = false;
    bool failed_ = false;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace kl720::sim
