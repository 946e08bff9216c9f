/*
 * Models a flash with sectors of unequal size: erasing sets bytes to FFh, programming can only
 * clear bits. Both work on the image in memory and widen one range of changed addresses. A flush
 * passes that range to the file writer, and settling also waits until it is written. Without a
 * path there is no writer, and both do nothing to any file.
 */
#include "simulator/memory/flash_memory.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace kl720::sim {

namespace {

// Exclusive ends in rising order, so each sector starts where the one before it ends.
constexpr std::array<std::uint32_t, kSectorCount> kSectorEnds = {
    0x04000, 0x06000, 0x08000, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000,
    0x80000, 0x90000, 0xA0000, 0xB0000, 0xC0000, 0xD0000, 0xE0000, 0xF0000, 0x100000};

}  // namespace

// Takes the first sector whose end lies above the address: 05FFFh is in sector 1, 06000h in sector
// 2.
int sectorOf(std::uint32_t address) {
    for (int sector = 0; sector < kSectorCount; ++sector) {
        if (address < kSectorEnds[static_cast<std::size_t>(sector)]) {
            return sector;
        }
    }
    return -1;
}

// Expects 0 to 18; the -1 from sectorOf must be sorted out before calling.
std::uint32_t sectorStart(int sector) {
    return sector == 0 ? 0 : kSectorEnds[static_cast<std::size_t>(sector - 1)];
}

std::uint32_t sectorEnd(int sector) {
    return kSectorEnds[static_cast<std::size_t>(sector)];
}

FlashMemory::FlashMemory(const std::string& path) : bytes_(kFlashSize, 0xFF), path_(path) {
    if (path.empty()) {
        return;
    }
    if (std::filesystem::exists(path)) {
        const auto size = std::filesystem::file_size(path);
        if (size != kFlashSize) {
            throw std::runtime_error("the flash image " + path + " holds " + std::to_string(size) +
                                     " bytes instead of 1048576");
        }
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes_.data()), kFlashSize);
        if (!in) {
            throw std::runtime_error("cannot read the flash image " + path);
        }
    } else {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()), kFlashSize);
        if (!out) {
            throw std::runtime_error("cannot create the flash image " + path);
        }
    }
    file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file_) {
        throw std::runtime_error("cannot open the flash image " + path);
    }
    // The writer takes its own copy of the image, which at this point equals the file.
    writer_ = std::make_unique<ImageFileWriter>(file_, path_, bytes_);
}

void FlashMemory::beginSession() {
    erased_.fill(false);
}

void FlashMemory::erase(int sector) {
    const std::uint32_t start = sectorStart(sector);
    const std::uint32_t end = sectorEnd(sector);
    std::fill(bytes_.begin() + start, bytes_.begin() + end, std::uint8_t{0xFF});
    erased_[static_cast<std::size_t>(sector)] = true;
    markChanged(start, end);
}

void FlashMemory::program(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    // Returns before the range check, so empty data is accepted at any address.
    if (data.empty()) {
        return;
    }
    if (address >= kFlashSize || data.size() > kFlashSize - address) {
        throw std::out_of_range("programming outside the flash");
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        // F0h programmed with 3Ch becomes 30h; getting a 1 back takes an erase.
        bytes_[address + i] &= data[i];
    }
    markChanged(address, address + static_cast<std::uint32_t>(data.size()));
}

void FlashMemory::flush() {
    if (!writer_ || changedFirst_ >= changedEnd_) {
        return;
    }
    writer_->post(changedFirst_, bytes_.data() + changedFirst_, changedEnd_ - changedFirst_);
    // Emptied only after the post: if that throws, the range is still marked as changed.
    changedFirst_ = kFlashSize;
    changedEnd_ = 0;
}

void FlashMemory::settle() {
    flush();
    if (writer_) {
        writer_->drain();
    }
}

// Keeps a single range: changes at 100h to 110h and 8000h to 8010h become 100h to 8010h. The
// unchanged bytes between are posted too, with the values they already have.
void FlashMemory::markChanged(std::uint32_t first, std::uint32_t end) {
    changedFirst_ = std::min(changedFirst_, first);
    changedEnd_ = std::max(changedEnd_, end);
}

}  // namespace kl720::sim
