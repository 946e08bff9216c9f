#pragma once

#include <functional>

#include "link/message_boxes.h"
#include "link/run_panel.h"
#include "link/serial_port.h"
#include "link/stage_images.h"

namespace kl720 {

inline constexpr std::uint32_t kDrainBoundMs = 2000;

struct HandshakeSteps {
    const Stage2Image& stage2;
    // Called once the pending input is drained, before the zero byte (the flash terminal shows
    // "0" in its address label there).
    std::function<void()> afterDrain;
};

// Brings the ROM loader up to the stage-2 loader: 00h/D5h, stage 1/22h, stage 2/55h.
// False once a failure has been reported.
bool runBootstrapHandshake(SerialPort& port, RunPanel& panel, MessageBoxes& boxes,
                           const HandshakeSteps& steps);

}  // namespace kl720
