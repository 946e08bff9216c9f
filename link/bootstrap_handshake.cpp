#include "link/bootstrap_handshake.h"

namespace kl720 {

namespace {

constexpr std::string_view kCaption = "Défaut de communication";
// Every wait presets the answer to 20h, which none of the expected answers equals.
constexpr std::uint8_t kSilence = 0x20;

std::uint8_t answerOrSilence(const std::optional<std::uint8_t>& reply) {
    return reply.value_or(kSilence);
}

// Reads and drops what is pending until the line has been silent for one read time-out. A line
// that never falls silent (a babbling device, a wrong speed) is left after kDrainBoundMs.
void drainInput(SerialPort& port) {
    const Tick start = port.tick();
    std::uint8_t dropped = 0;
    while (port.readByte(dropped)) {
        if (ticksBetween(start, port.tick()) > kDrainBoundMs) {
            return;
        }
    }
}

}  // namespace

LinkOutcome runBootstrapHandshake(SerialPort& port, const HandshakeSteps& steps) {
    const auto phaseBegins = [&steps](std::string_view status) {
        if (steps.phaseBegins) {
            steps.phaseBegins(status);
        }
    };
    phaseBegins(" Initialisation transmission ");
    port.delayMs(50);
    drainInput(port);
    if (steps.afterDrain) {
        steps.afterDrain();
    }

    Tick start = port.tick();
    port.writeByte(0x00);
    if (answerOrSilence(port.waitReply(start, 1000)) != 0xD5) {
        return LinkFailure{"Initialisation: Caractère D5h non recu", kCaption};
    }

    phaseBegins(" Phase 1: envoi des 32 caractères ");
    port.delayMs(1);
    port.writeBlock(kStage1Image.size(), kStage1Image.data());
    start = port.tick();
    if (answerOrSilence(port.waitReply(start, 5000)) != 0x22) {
        return LinkFailure{"Bootstap 1: Caractère 22h non recu", kCaption};
    }

    phaseBegins(" Phase 2: envoi des 172 caractères ");
    port.delayMs(1);
    // The limit includes the time the driver takes to accept the block.
    start = port.tick();
    port.writeBlock(steps.stage2.size(), steps.stage2.data());
    if (answerOrSilence(port.waitReply(start, 1000)) != 0x55) {
        return LinkFailure{"Bootstap 2: Caractère 55h non recu", kCaption};
    }
    return std::nullopt;
}

}  // namespace kl720
