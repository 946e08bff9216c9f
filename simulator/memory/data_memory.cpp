/*
 * Holds the data bytes in memory and mirrors them in a file when a path is given. The constructor
 * either loads the file or creates it from the sample bytes, then leaves it open; each store
 * changes memory first and the file second.
 */
#include "simulator/memory/data_memory.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "simulator/memory/sample_files.h"

namespace kl720::sim {

DataMemory::DataMemory(const std::string& path) : bytes_(sampleDataBytes()), path_(path) {
    if (path.empty()) {
        return;
    }
    if (std::filesystem::exists(path)) {
        const auto size = std::filesystem::file_size(path);
        if (size != kDataSize) {
            throw std::runtime_error("the data file " + path + " holds " + std::to_string(size) +
                                     " bytes instead of 8192");
        }
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes_.data()), kDataSize);
        if (!in) {
            throw std::runtime_error("cannot read the data file " + path);
        }
    } else {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()), kDataSize);
        if (!out) {
            throw std::runtime_error("cannot create the data file " + path);
        }
    }
    // Opening for both reading and writing does not create a file, but keeps the contents of one
    // that exists, so the branches above must have made it.
    file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file_) {
        throw std::runtime_error("cannot open the data file " + path);
    }
}

void DataMemory::store(std::size_t position, const std::vector<std::uint8_t>& group) {
    // Subtracting after the first test cannot wrap. Sixteen bytes at 8176 just fit, at 8177 they
    // are refused.
    if (position > kDataSize || group.size() > kDataSize - position) {
        throw std::out_of_range("storing outside the data memory");
    }
    std::copy(group.begin(), group.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position));
    if (!file_.is_open()) {
        return;
    }
    file_.seekp(static_cast<std::streamoff>(position));
    file_.write(reinterpret_cast<const char*>(group.data()),
                static_cast<std::streamsize>(group.size()));
    // Without the flush the group could stay in the stream's buffer.
    file_.flush();
    if (!file_) {
        throw std::runtime_error("cannot write the data file " + path_);
    }
}

}  // namespace kl720::sim
