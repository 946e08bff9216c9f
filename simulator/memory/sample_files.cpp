/*
 * Makes up the sample contents and writes them as hex files or as raw data bytes. Contents are
 * maps from address to byte, filled from seeded generators and then overwritten in places with
 * chosen patterns. The hex writer walks such a map in address order, cutting it into records at
 * gaps and 16-byte boundaries. Changing a seed, or the order of overlapping fills, changes the
 * samples.
 */
#include "simulator/memory/sample_files.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kl720::sim {

namespace {

// A small fixed-seed generator, so that every build makes the same sample files.
class MadeUpBytes {
  public:
    // A state of 0 would stay 0 through all the shifts and XORs, so seed 0 is replaced by 1.
    explicit MadeUpBytes(std::uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
    std::uint8_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Takes bits 11 to 18 of the state.
        return static_cast<std::uint8_t>(state_ >> 11);
    }

  private:
    std::uint32_t state_;
};

// Starts a new generator on each call, so a block depends only on its own seed and length. Bytes
// already at these addresses are replaced.
void fill(std::map<std::uint32_t, std::uint8_t>& content, std::uint32_t start, std::uint32_t count,
          std::uint32_t seed) {
    MadeUpBytes bytes(seed);
    for (std::uint32_t i = 0; i < count; ++i) {
        content[start + i] = bytes.next();
    }
}

std::map<std::uint32_t, std::uint8_t> madeUpCode(std::uint32_t count, std::uint32_t seed) {
    std::map<std::uint32_t, std::uint8_t> content;
    fill(content, 0x8000, count, seed);
    return content;
}

// Builds length, address, type, data and checksum, where the checksum brings the sum of all bytes
// to 0 modulo 256. Type 02 at address 0 with data 10 00 sums to 14h and gives ":020000021000EC".
// The length field is one byte, so data may hold at most 255.
std::string recordLine(std::uint8_t type, std::uint16_t address,
                       const std::vector<std::uint8_t>& data) {
    std::string line = ":";
    char pair[3];
    unsigned sum = 0;
    const auto put = [&](std::uint8_t byte) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
        sum += byte;
    };
    put(static_cast<std::uint8_t>(data.size()));
    put(static_cast<std::uint8_t>(address >> 8));
    put(static_cast<std::uint8_t>(address & 0xFF));
    put(type);
    for (std::uint8_t byte : data) {
        put(byte);
    }
    // The outer mask matters when the low byte of the sum is 0: 100h then becomes 00h instead of
    // three digits.
    std::snprintf(pair, sizeof pair, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    line += pair;
    line += "\r\n";
    return line;
}

}  // namespace

std::map<std::uint32_t, std::uint8_t> sampleApplicationContent() {
    std::map<std::uint32_t, std::uint8_t> content;
    fill(content, 0x00000, 0x1000, 11);  // sector 0: base program
    // Bytes that a line with any translation or flow control would not pass unchanged.
    const std::uint8_t awkward[] = {0x00, 0x11, 0x13, 0x0A, 0x0D, 0x1A, 0x7F, 0x80,
                                    0xFF, 0x03, 0x04, 0x1C, 0x15, 0x17, 0x12, 0x00};
    // Must follow the fill of sector 0, which would otherwise overwrite these bytes.
    for (std::uint32_t i = 0; i < sizeof awkward; ++i) {
        content[i] = awkward[i];
    }
    fill(content, 0x03F00, 13, 12);              // sector 0: a short record
    for (std::uint32_t i = 0; i < 0x400; ++i) {  // sector 1: descriptors
        // i * 7 alone would repeat every 256 bytes; the added block number sets the blocks apart,
        // so offset 000h holds 00h and offset 100h holds 01h.
        content[0x04000 + i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
    fill(content, 0x06000, 0x200, 21);   // sector 2
    // Runs straight into the next fill at 08000h, so only the 16-byte boundary separates the
    // records of the two sectors.
    fill(content, 0x07FF9, 7, 22);       // sector 2: up to its very last byte
    fill(content, 0x08000, 0x1000, 31);  // sector 3
    fill(content, 0x0FFF0, 16, 32);      // sector 3: its last record
    fill(content, 0x10000, 0xC00, 41);   // sector 4, page 1
    fill(content, 0x20000, 0x800, 51);   // sector 5, page 2
    fill(content, 0x30000, 0x800, 61);   // sector 6, page 3
    fill(content, 0x60000, 0x400, 91);   // sector 9, page 6
    fill(content, 0x80000, 0x200, 111);  // sector 11, page 8
    fill(content, 0x8FFF0, 16, 112);
    return content;
}

std::map<std::uint32_t, std::uint8_t> sampleFlashMonitorContent() {
    return madeUpCode(320, 3);
}

std::map<std::uint32_t, std::uint8_t> sampleBackupMonitorContent() {
    return madeUpCode(256, 7);
}

std::vector<std::uint8_t> sampleDataBytes() {
    std::vector<std::uint8_t> data(8192);
    MadeUpBytes bytes(2024);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = bytes.next();
    }
    // Groups of 16 bytes with known contents replace generated ones; the other groups keep theirs,
    // apart from the text placed below.
    for (std::size_t i = 0; i < 16; ++i) {
        data[i] = static_cast<std::uint8_t>(i);             // group 0: 00h to 0Fh
        data[16 + i] = 0x00;                                // group 1: all zero, checksum 00h
        data[32 + i] = 0xFF;                                // group 2: all FFh, checksum F0h
        data[8176 + i] = static_cast<std::uint8_t>(i + 1);  // last group: 01h to 10h, checksum 88h
    }
    const char text[] = "KL720 sample data, made up for tests";
    // Leaves out the terminating zero. The 36 characters take offsets 64 to 99, ending inside
    // group 6.
    for (std::size_t i = 0; i + 1 < sizeof text; ++i) {
        data[64 + i] = static_cast<std::uint8_t>(text[i]);
    }
    return data;
}

void writeHexFile(const std::string& path, const std::map<std::uint32_t, std::uint8_t>& content) {
    // Binary mode keeps the CR LF of the records as written on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    // Readers begin at segment 0, so content in page 0 needs no segment record before it.
    std::uint32_t page = 0;
    auto it = content.begin();
    while (it != content.end()) {
        const std::uint32_t start = it->first;
        if (start > 0xFFFFFF) {
            throw std::out_of_range("address beyond the last page in " + path);
        }
        const std::uint32_t startPage = start >> 16;
        if (startPage != page) {
            page = startPage;
            // A segment counts in units of 16 bytes: page 8 gives 8000h, which stands for 80000h.
            const std::uint16_t segment = static_cast<std::uint16_t>(page << 12);
            out << recordLine(0x02, 0,
                              {static_cast<std::uint8_t>(segment >> 8),
                               static_cast<std::uint8_t>(segment & 0xFF)});
        }
        // One record: consecutive addresses up to the next 16-byte boundary.
        std::vector<std::uint8_t> data;
        std::uint32_t address = start;
        // Takes at least one byte, then stops at a gap, the end of the map or a boundary. The 7
        // bytes from 07FF9h form one record, and the 13 from 03F00h another. Page ends are 16-byte
        // boundaries too, so no record spans two pages.
        do {
            data.push_back(it->second);
            ++it;
            ++address;
        } while (it != content.end() && it->first == address && (address & 0xF) != 0);
        out << recordLine(0x00, static_cast<std::uint16_t>(start & 0xFFFF), data);
    }
    out << ":00000001FF\r\n";
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeSampleDataFile(const std::string& path) {
    const std::vector<std::uint8_t> data = sampleDataBytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A failed open also ends here, since writing to a stream that did not open leaves it failed.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeSampleFiles(const std::string& folder) {
    // An empty folder means the current one; without the dot the paths would start at the root.
    const std::string base = folder.empty() ? std::string(".") : folder;
    writeHexFile(base + "/bootstra.h86", sampleFlashMonitorContent());
    writeHexFile(base + "/Sauv_720.h86", sampleBackupMonitorContent());
    writeHexFile(base + "/KL760.h86", sampleApplicationContent());
}

}  // namespace kl720::sim
