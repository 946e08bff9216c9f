#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/trace/wire_annotator.h"
#include "link/forwarding_port.h"

namespace kl720 {

// Shows every byte that goes over the line, one line per burst: the milliseconds since the port
// was wrapped, the direction, the bytes in hex and what they are where known. A burst ends when
// the direction turns or a read meets silence; a long one goes on over further lines of at most
// 32 bytes each, so that a backup's stream stays readable.
class TracePort : public ForwardingPort {
  public:
    using LineSink = std::function<void(std::string_view line)>;

    // `ticks` also gives the time stamps.
    TracePort(SerialPort& wire, TickSource& ticks, LineSink sink);
    ~TracePort() override;

    void close() override;
    void writeByte(std::uint8_t byte) override;
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override;
    bool readByte(std::uint8_t& place) override;

    // Prints the burst held so far.
    void flush();

  private:
    enum class Direction { Out, In };

    void add(Direction direction, const std::uint8_t* bytes, std::size_t count,
             const std::string& note);

    LineSink sink_;
    Tick origin_;
    Direction direction_ = Direction::Out;
    Tick burstStart_ = 0;
    std::vector<std::uint8_t> burst_;
    std::vector<std::string> notes_;
    WireAnnotator annotator_;
};

}  // namespace kl720
