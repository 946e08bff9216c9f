#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kl720::sim {

// Line settings as the program set them on the device side.
struct LineSettings {
    unsigned bitsPerSecond = 0;  // 0 when the speed is not one of the standard rates
    unsigned dataBits = 0;
    char parity = 'N';  // 'N', 'O', 'E', 'M' or 'S'
    unsigned stopBits = 0;
    bool raw = false;  // no input or output translation, no echo, no software flow control
};

// The instrument's end of a pseudo-terminal pair. The device side is what a program opens as its
// serial port; this end keeps a descriptor of it open too, so that the program may close and
// reopen the port, and so that the line settings the program chose can be read back.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& devicePath() const { return devicePath_; }

    // Links `folder`/COMn to the device side; replaces an earlier link of that name.
    void linkAsPort(const std::string& folder, int portNumber) const;

    LineSettings lineSettings() const;

    // One byte from the program, or none after `timeoutMs` of silence.
    std::optional<std::uint8_t> readByte(int timeoutMs);
    // Whether the program has sent a byte that nobody has read yet.
    bool inputWaiting();
    void write(const std::vector<std::uint8_t>& bytes);
    void writeByte(std::uint8_t byte);
    // Whether one byte can be written without blocking within `timeoutMs` (a program that reads
    // nothing fills the line's buffer).
    bool waitWritable(int timeoutMs);
    // Drops whatever the program has sent and nobody has read yet.
    void discardInput();

  private:
    int master_ = -1;
    int device_ = -1;
    std::string devicePath_;
};

}  // namespace kl720::sim
