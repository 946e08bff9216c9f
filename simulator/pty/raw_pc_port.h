#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kl720::sim {

// A bare PC end of the line on the simulator's device path, for the simulator's own tests and
// its benchmark: no protocol, only bytes. Opens raw, 8 data bits, no parity, two stop bits.
class RawPcPort {
  public:
    RawPcPort(const std::string& devicePath, unsigned bitsPerSecond);
    ~RawPcPort();
    RawPcPort(const RawPcPort&) = delete;
    RawPcPort& operator=(const RawPcPort&) = delete;

    int fd() const { return fd_; }
    void write(const std::vector<std::uint8_t>& bytes);
    void write(std::uint8_t byte) { write(std::vector<std::uint8_t>{byte}); }
    // One byte, or none after `timeoutMs` of silence.
    std::optional<std::uint8_t> read(int timeoutMs);
    // Up to `count` bytes; stops early after `timeoutMs` of silence.
    std::vector<std::uint8_t> read(std::size_t count, int timeoutMs);

    // Changes the line settings (data bits 5..8, parity 'N', 'E' or 'O', stop bits 1 or 2).
    void setFraming(unsigned dataBits, char parity, unsigned stopBits);
    void setRaw(bool raw);
    void setSpeed(unsigned bitsPerSecond);

  private:
    int fd_ = -1;
};

}  // namespace kl720::sim
