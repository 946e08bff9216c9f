// The flash monitor: protection bytes, unprotect, the erase of the 19 sectors and the write.
#include <cstdio>

#include "simulator/instrument/instrument_engine.h"

namespace kl720::sim {

namespace {

// Erasing this sector takes config_.eraseMsSector11 in place of config_.eraseMs, by default 20 ms
// against 5 ms.
constexpr int kLongEraseSector = 11;

std::string sectorText(int sector) {
    char text[64];
    std::snprintf(text, sizeof text, "sector %d (%05Xh-%05Xh)", sector, sectorStart(sector),
                  sectorEnd(sector) - 1);
    return text;
}

}  // namespace

// Runs the steps in a fixed order and never returns: the idle loop at the end is left only by an
// exception, which InstrumentEngine::run catches.
void InstrumentEngine::runFlashMonitor() {
    startMonitor(Phase::FlashMonitor);
    note("flash monitor running");
    sendProtectionBytes();
    awaitUnprotectCommand();
    eraseSectors();
    writeFlash();
    // Comes before Finished is set, so a thread woken by waitForPhase is not ahead of this flush.
    flash_.flush();
    setPhase(Phase::Finished);
    note("flash write finished; the flash monitor sits idle");
    while (true) {
        const std::uint8_t byte = receiveWhileIdle();
        char text[160];
        std::snprintf(text, sizeof text,
                      "Flash monitor: received %02Xh after the end of the flash write; ignored.",
                      byte);
        violationOnce("after flash write", text);
    }
}

// Sends one unprompted byte per sector, its number with bit 7 set when protected: sector 3 gives
// 83h when protected and 03h when not.
void InstrumentEngine::sendProtectionBytes() {
    for (int sector = 0; sector < kSectorCount; ++sector) {
        const bool isProtected = config_.protectedSectors[static_cast<std::size_t>(sector)];
        answer(Step::ProtectionBytes, sector,
               static_cast<std::uint8_t>(sector | (isProtected ? 0x80 : 0x00)));
    }
}

void InstrumentEngine::awaitUnprotectCommand() {
    while (true) {
        const std::uint8_t byte = receiveWhileIdle();
        checkPause({PausePoint::Unprotect});
        if (byte == 0x06) {
            break;
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "Flash monitor: expected the unprotect command 06h, received %02Xh; ignored.",
                      byte);
        violationOnce("unprotect", text);
    }
    // powerUp does not reset this count: the first session that gets here passes index 0 to the
    // fault planning, the next one 1.
    answer(Step::UnprotectAnswer, nextOccurrence(Step::UnprotectAnswer), 0x06);
}

// Takes the sectors strictly in ascending order. Reads with receive() and not receiveWhileIdle(),
// because 00h is a valid command for sector 0 and must not count as a power-up.
void InstrumentEngine::eraseSectors() {
    for (int sector = 0; sector < kSectorCount; ++sector) {
        std::uint8_t command = receive();
        checkPause({PausePoint::EraseCommand, sector});
        // Bit 7 is masked off, so sector 11 accepts 0Bh (leave it as it is) and 8Bh (erase it);
        // the normal reply has the same value as the accepted command.
        while ((command & 0x7F) != sector) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Flash monitor: expected the erase command of sector %d (%02Xh or "
                          "%02Xh), received %02Xh; ignored.",
                          sector, sector, sector | 0x80, command);
            violationOnce("erase " + std::to_string(sector), text);
            command = receive();
        }
        std::uint8_t reply = static_cast<std::uint8_t>(sector);
        if (command & 0x80) {
            const unsigned eraseMs =
                sector == kLongEraseSector ? config_.eraseMsSector11 : config_.eraseMs;
            line_.pause(eraseMs);
            flash_.erase(sector);
            note("erased " + sectorText(sector));
            reply |= 0x80;
        }
        answer(Step::EraseAnswer, sector, reply);
        // Flushed after the answer, so the file work does not delay the reply.
        flash_.flush();
    }
}

void InstrumentEngine::writeFlash() {
    std::uint32_t pageBase = 0;
    for (int frameNumber = 0;; ++frameNumber) {
        const std::uint8_t type = receive();
        // Must run right after the type byte, since the gap belongs to the last byte received and
        // receiveFrame may take more.
        checkPause({PausePoint::WriteFrame, frameNumber, changesPage(type)});
        const ReceivedFrame frame = receiveFrame(type, [this] { return receive(); });
        if (frame.type == 0x01) {
            return;  // the PC reads no reply to the end-of-file frame
        }
        if (frame.type == 0x00) {
            programFrame(frame, pageBase);
        } else if (frame.type == 0x02 || frame.type == 0x04) {
            // Stays in force until the next address frame: page 08h gives 80000h, and a data frame
            // with offset 1234h then starts at 81234h.
            pageBase = static_cast<std::uint32_t>(frame.page) << 16;
        } else {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Flash monitor: frame %d of the write has the unknown record type %02Xh; "
                          "the monitor took the type byte alone and answered it.",
                          frameNumber, frame.type);
            // Not limited by a key, so each such frame is reported; the bytes that follow are read
            // as the types of further frames.
            violation(text);
        }
        answer(Step::FlashFrameReply, frameNumber, frameReply(frame.bytes));
        flash_.flush();
    }
}

void InstrumentEngine::programFrame(const ReceivedFrame& frame, std::uint32_t pageBase) {
    const std::uint32_t first = pageBase + frame.offset;
    std::vector<std::uint8_t> inFlash;
    for (std::size_t i = 0; i < frame.data.size(); ++i) {
        const std::uint32_t address = first + static_cast<std::uint32_t>(i);
        char text[240];
        const int sector = sectorOf(address);
        // Addresses only rise, so nothing after this byte fits either. With page 0Fh, offset FFFEh
        // and four data bytes, FFFFEh and FFFFFh are kept and two bytes are lost.
        if (sector < 0) {
            std::snprintf(text, sizeof text,
                          "Flash monitor: a data frame writes at %05Xh, beyond the 1 MiB flash; "
                          "those bytes are lost.",
                          address);
            violationOnce("beyond flash", text);
            break;
        }
        if (!flash_.erasedThisSession(sector)) {
            std::snprintf(text, sizeof text,
                          "Flash monitor: data written into %s at %05Xh, but that sector was not "
                          "erased in this session.",
                          sectorText(sector).c_str(), address);
            violationOnce("unerased " + std::to_string(sector), text);
        }
        // Sees the contents from before this frame, as programming waits until the loop is over.
        if (flash_.at(address) != 0xFF) {
            std::snprintf(text, sizeof text,
                          "Flash monitor: data written over programmed bytes in %s: %02Xh "
                          "written at %05Xh, which already holds %02Xh.",
                          sectorText(sector).c_str(), frame.data[i], address, flash_.at(address));
            violationOnce("overwrite " + std::to_string(sector), text);
        }
        inFlash.push_back(frame.data[i]);
    }
    // inFlash holds just the leading bytes that fit, and none when the frame starts beyond the
    // flash.
    flash_.program(first, inFlash);
}

}  // namespace kl720::sim
