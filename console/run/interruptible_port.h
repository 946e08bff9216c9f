#pragma once

#include <atomic>

#include "link/forwarding_port.h"

namespace kl720 {

// Time as the runs see it once the operator has interrupted: every reading leaps far past every
// limit and pause of the protocol, so that each wait and pause ends at its next look at the tick.
// Until then it is the wrapped clock, pauses included: they wait as that clock waits (sleeping,
// on the system's), a long one in slices so that an interruption ends it at the next slice.
class InterruptibleTick : public TickSource {
  public:
    InterruptibleTick(TickSource& clock, const std::atomic<bool>& interrupted)
        : clock_(clock), interrupted_(interrupted) {}

    Tick now() override;
    void pauseMs(std::uint32_t ms) override;

    // The longest piece of a pause taken without looking at the interruption: the operator's
    // Ctrl-C ends the 500 ms pause before sector 11's erase within this.
    static constexpr std::uint32_t kSliceMs = 50;

  private:
    TickSource& clock_;
    const std::atomic<bool>& interrupted_;
    Tick leap_ = 0;
};

// The line as the runs see it once the operator has interrupted: nothing more is sent and
// nothing is read, so that a run meets silence at its next byte and ends through its own ending
// steps (the backup's new image file removed, the port closed). Before that, every call passes.
class InterruptiblePort : public ForwardingPort {
  public:
    // `ticks` is the InterruptibleTick watching the same flag.
    InterruptiblePort(SerialPort& wire, TickSource& ticks, const std::atomic<bool>& interrupted)
        : ForwardingPort(wire, ticks), interrupted_(interrupted) {}

    void writeByte(std::uint8_t byte) override;
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override;
    bool readByte(std::uint8_t& place) override;

  private:
    const std::atomic<bool>& interrupted_;
};

}  // namespace kl720
