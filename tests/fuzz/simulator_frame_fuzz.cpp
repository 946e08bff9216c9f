// The simulator's frame decoding: the bytes the stage-2 loader and the flash monitor take off the
// wire. Input: the wire's bytes, frame after frame. Each data frame is then programmed into the
// simulated flash as the flash monitor programs it (up to the end of the 1 MiB flash).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/instrument/instrument_record_frame.h"
#include "simulator/memory/flash_memory.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"

namespace {

using kl720::fuzz::require;
namespace sim = kl720::sim;

// The wire fell silent in the middle of a frame.
struct LineEnds {};

void checkSectorMap(std::uint32_t address) {
    const int sector = sim::sectorOf(address);
    if (address >= sim::kFlashSize) {
        require(sector == -1, "no sector lies at or above 100000h");
        return;
    }
    require(sector >= 0 && sector < sim::kSectorCount, "every flash address lies in a sector");
    require(sim::sectorStart(sector) <= address && address < sim::sectorEnd(sector),
            "a sector holds the addresses from its start to its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // 1 MiB in memory, kept from input to input; each input is one session that erases a sector
    // before its first write into it, as a flash run does.
    static sim::FlashMemory flash("");
    static kl720::fuzz::OutcomeCounts counts(
        "simulator_frame", {"data", "end of file", "page", "unknown type", "cut short"});
    flash.beginSession();
    std::size_t at = 0;
    const auto nextByte = [&]() -> std::uint8_t {
        if (at >= size) {
            throw LineEnds{};
        }
        return data[at++];
    };
    std::uint32_t pageBase = 0;
    try {
        while (at < size) {
            const std::size_t first = at;
            const sim::ReceivedFrame frame = sim::receiveFrame(nextByte(), nextByte);
            require(frame.bytes == std::vector<std::uint8_t>(data + first, data + at),
                    "a frame's bytes are those taken off the wire, in order");
            unsigned sum = sim::frameReply(frame.bytes);
            for (std::uint8_t byte : frame.bytes) {
                sum += byte;
            }
            require((sum & 0xFF) == 0, "the reply is the two's complement of the frame's sum");

            if (frame.type == 0x00) {
                const std::uint8_t count = frame.bytes[1];
                require(frame.bytes.size() == count + 4u && frame.data.size() == count,
                        "a data frame is its count, address and that many data bytes");
                require(frame.offset == (frame.bytes[2] << 8 | frame.bytes[3]),
                        "a data frame's address is high byte first");
                // The flash monitor programs the bytes up to the end of the flash.
                const std::uint32_t start = pageBase + frame.offset;
                std::vector<std::uint8_t> inFlash;
                for (std::size_t i = 0; i < frame.data.size(); ++i) {
                    const std::uint32_t address = start + static_cast<std::uint32_t>(i);
                    checkSectorMap(address);
                    const int sector = sim::sectorOf(address);
                    if (sector < 0) {
                        break;
                    }
                    if (!flash.erasedThisSession(sector)) {
                        flash.erase(sector);
                        require(flash.erasedThisSession(sector) && flash.at(address) == 0xFF,
                                "an erased sector reads FFh");
                    }
                    inFlash.push_back(frame.data[i]);
                }
                std::vector<std::uint8_t> before;
                for (std::size_t i = 0; i < inFlash.size(); ++i) {
                    before.push_back(flash.at(start + static_cast<std::uint32_t>(i)));
                }
                flash.program(start, inFlash);
                for (std::size_t i = 0; i < inFlash.size(); ++i) {
                    require(
                        flash.at(start + static_cast<std::uint32_t>(i)) == (before[i] & inFlash[i]),
                        "programming only clears bits");
                }
                counts.count(0);
            } else if (frame.type == 0x02 || frame.type == 0x04) {
                require(frame.bytes.size() == 2 && frame.page == frame.bytes[1],
                        "a page frame is its type and the page");
                pageBase = static_cast<std::uint32_t>(frame.page) << 16;
                counts.count(2);
            } else {
                require(frame.bytes.size() == 1, "any other frame is its type byte alone");
                require(frame.isKnownType() == (frame.type == 0x01),
                        "01h is the one known type without a body");
                counts.count(frame.type == 0x01 ? 1 : 3);
            }
        }
    } catch (const LineEnds&) {
        counts.count(4);
    }
    return 0;
}
