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

// `folder`/COMn, the name a program opens as its port n.
std::string portLinkPath(const std::string& folder, int portNumber);

// Throws std::runtime_error, naming `path`, when something other than a symbolic link goes by that
// name: a port link replaces only a link.
void checkReplaceableByLink(const std::string& path);

// A symbolic link `path` -> `target` that its owner made, removed when the owner goes unless it
// leads elsewhere by then: another owner has replaced it meanwhile, and it is theirs.
class PortLink {
  public:
    // Makes the link in place of a symbolic link of that name, or of nothing; refuses any other
    // entry as checkReplaceableByLink does, before replacing anything.
    PortLink(std::string path, std::string target);
    ~PortLink();
    PortLink(PortLink&& other) noexcept;
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;
    PortLink& operator=(PortLink&&) = delete;

  private:
    std::string path_;  // empty once moved from
    std::string target_;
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

    // Links `folder`/COMn to the device side, in place of an earlier symbolic link of that name
    // (any other entry of that name is refused, see PortLink). The link lasts as long as this
    // pseudo-terminal, unless another has replaced it meanwhile.
    void linkAsPort(const std::string& folder, int portNumber);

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
    std::vector<PortLink> links_;  // removed before the device closes and its name is free again
};

}  // namespace kl720::sim
