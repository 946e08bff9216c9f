/*
 * Reads and writes whole files for checks, turning a failure to open or write into an exception.
 * Text goes through the byte functions' path, so both kinds keep their bytes unchanged. Reads
 * share one opening helper and writes one writing helper, which is where the errors are raised.
 */
#include "doubles/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kl720::test {

namespace {

// A folder opens as a file on some systems and then reads as empty.
std::ifstream openedForReading(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    if (!in || std::filesystem::is_directory(path, error)) {
        throw std::runtime_error("cannot read " + path);
    }
    return in;
}

void write(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // Closing flushes the buffer; a full disk may show only then, so the stream is tested after
    // it.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in = openedForReading(path);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void writeText(const std::string& path, const std::string& text) {
    write(path, text.data(), text.size());
}

std::vector<std::uint8_t> readBytesIfPresent(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is gone counts as present and
    // readBytes throws.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return {};
    }
    return readBytes(path);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": the last line end adds no empty line, and an empty text
    // gives none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kl720::test
