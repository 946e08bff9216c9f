#include "benchmarks/large_application.h"

#include <cstdint>
#include <map>

#include "simulator/memory/flash_memory.h"
#include "simulator/memory/sample_files.h"

namespace kl720::bench {

namespace {

// Never FFh, so that every byte written differs from the erased flash and a lost record shows.
std::uint8_t madeUpByte(std::uint32_t address) {
    const std::uint32_t mixed = (address * 2654435761u) >> 13;
    return static_cast<std::uint8_t>((mixed ^ (address >> 8)) % 0xFF);
}

}  // namespace

void writeFullFlashApplication(const std::string& path) {
    std::map<std::uint32_t, std::uint8_t> content;
    for (std::uint32_t address = 0; address < sim::kFlashSize; ++address) {
        content.emplace_hint(content.end(), address, madeUpByte(address));
    }
    sim::writeHexFile(path, content);
}

}  // namespace kl720::bench
