#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kl720 {

// Names the bytes of one run on the line where the protocol makes them known: the handshake, the
// record frames with their replies, and the monitors' commands and answers. It only follows what
// the run sends and receives; it never decides anything, and a byte it cannot place gets no name.
class WireAnnotator {
  public:
    // A write as the run made it: one byte on its own, or a block (stage images, frames).
    std::string sent(const std::uint8_t* bytes, std::size_t count, bool block);
    std::string received(std::uint8_t byte);

  private:
    enum class Stage { BeforeZeroByte, Loader, Frames, FlashMonitor, BackupMonitor };
    enum class Exchange { None, Backup, Restore };

    // The answer the last write calls for, and how to name it.
    struct Expected {
        std::uint8_t value = 0;
        std::string whenRight;  // the whole note when the answer is right
        std::string name;       // what the answer is called when it is wrong ("reply")
    };

    std::string frame(const std::uint8_t* bytes, std::size_t count);
    std::string flashMonitorCommand(std::uint8_t byte);
    std::string backupMonitorByte(std::uint8_t byte);

    Stage stage_ = Stage::BeforeZeroByte;
    bool backupVariant_ = false;
    std::optional<Expected> expected_;
    std::uint32_t page_ = 0;
    // Flash monitor.
    unsigned protectionBytes_ = 0;
    bool unprotectSent_ = false;
    std::optional<std::uint8_t> sectorAsked_;
    // Backup monitor.
    Exchange exchange_ = Exchange::None;
    bool streaming_ = false;
    unsigned restoreBytes_ = 0;
    std::uint8_t groupSum_ = 0;
};

// "D5h".
std::string hexByteName(std::uint8_t byte);

}  // namespace kl720
