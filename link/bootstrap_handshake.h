#pragma once

#include <functional>
#include <string_view>

#include "link/link_failure.h"
#include "link/serial_port.h"
#include "link/stage_images.h"

namespace kl720 {

inline constexpr std::uint32_t kDrainBoundMs = 2000;

struct HandshakeSteps {
    const Stage2Image& stage2;
    // Told the status text of each phase as the phase begins.
    std::function<void(std::string_view status)> phaseBegins;
    // Called once the pending input is drained, before the zero byte (the flash terminal shows
    // "0" in its address label there).
    std::function<void()> afterDrain;
};

// Brings the ROM loader up to the stage-2 loader: 00h/D5h, stage 1/22h, stage 2/55h. Returns
// the failure of the first phase whose answer did not come.
LinkOutcome runBootstrapHandshake(SerialPort& port, const HandshakeSteps& steps);

}  // namespace kl720
