// The ROM loader and the two loader stages that the PC sends, up to the start of the monitor.
#include <cstdio>

#include "simulator/instrument/instrument_engine.h"
#include "simulator/instrument/instrument_stage_images.h"

namespace kl720::sim {

namespace {

// The last three fields describe the first differing byte and mean something only when count is
// not 0.
struct Difference {
    std::size_t count = 0;
    std::size_t firstOffset = 0;
    std::uint8_t received = 0;
    std::uint8_t expected = 0;
};

// Compares position by position up to the shorter length; surplus bytes on either side are not
// counted.
Difference differenceBetween(const std::vector<std::uint8_t>& received,
                             const std::vector<std::uint8_t>& expected) {
    Difference difference;
    for (std::size_t i = 0; i < received.size() && i < expected.size(); ++i) {
        if (received[i] != expected[i]) {
            if (difference.count == 0) {
                difference.firstOffset = i;
                difference.received = received[i];
                difference.expected = expected[i];
            }
            ++difference.count;
        }
    }
    return difference;
}

std::string describe(const Difference& difference) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%zu byte%s differ, the first at offset %02zXh (received %02Xh, expected %02Xh)",
                  difference.count, difference.count == 1 ? "" : "s", difference.firstOffset,
                  difference.received, difference.expected);
    return text;
}

}  // namespace

// Each wrong byte is dropped and the wait goes on, but the fixed key has it reported once per
// session, however many arrive.
void InstrumentEngine::awaitZeroByte() {
    while (true) {
        const std::uint8_t byte = receive();
        if (byte == 0x00) {
            return;
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "ROM loader: received %02Xh while waiting for the zero byte; ignored.", byte);
        violationOnce("rom nonzero", text);
    }
}

// Returns which monitor the stage-2 image selects, or nothing as soon as an image is wrong. A bad
// stage 1 gets no answer at all; after a bad stage 2 the PC has had 22h but not 55h.
std::optional<InstrumentEngine::Monitor> InstrumentEngine::takeLoaderStages() {
    const std::vector<std::uint8_t> stage1 = receive(kStage1Size, {PausePoint::Stage1});
    if (stage1 != stage1Image()) {
        violation("ROM loader: the 32 bytes received are not the stage-1 loader: " +
                  describe(differenceBetween(stage1, stage1Image())) +
                  "; the instrument does not answer 22h.");
        return std::nullopt;
    }
    // The phase changes before the answer, so it already reads Stage1 when the PC can react to
    // 22h.
    setPhase(Phase::Stage1);
    answer(Step::Stage1Answer, nextOccurrence(Step::Stage1Answer), 0x22);

    const std::vector<std::uint8_t> stage2 = receive(kStage2Size, {PausePoint::Stage2});
    std::optional<Monitor> monitor;
    // The image must match a variant in full; that match alone decides the monitor.
    if (stage2 == stage2FlashVariant()) {
        monitor = Monitor::Flash;
    } else if (stage2 == stage2BackupVariant()) {
        monitor = Monitor::Backup;
    } else {
        const Difference fromFlash = differenceBetween(stage2, stage2FlashVariant());
        const Difference fromBackup = differenceBetween(stage2, stage2BackupVariant());
        // Only the nearer variant is described, to keep the report useful: with 3 bytes off flash
        // and 40 off backup, it names the 3. A tie goes to flash.
        const bool nearerFlash = fromFlash.count <= fromBackup.count;
        violation(
            "Stage-1 loader: the 172 bytes received are neither stage-2 variant; against the " +
            std::string(nearerFlash ? "flash" : "backup") + " variant " +
            describe(nearerFlash ? fromFlash : fromBackup) +
            "; the instrument does not answer 55h.");
        return std::nullopt;
    }
    setPhase(Phase::Stage2);
    note(std::string("stage-2 loader running, ") +
         (*monitor == Monitor::Flash ? "flash" : "backup") + " variant");
    answer(Step::Stage2Answer, nextOccurrence(Step::Stage2Answer), 0x55);
    return monitor;
}

// Takes frames until the end frame of type 01, storing data at the current page. Each frame gets a
// reply, and its number counts from 0 whatever its type, so page frames use up numbers too.
void InstrumentEngine::loadMonitor() {
    std::uint32_t pageBase = 0;
    for (int frameNumber = 0;; ++frameNumber) {
        const std::uint8_t type = receive();
        // The type byte is read alone first because it decides the pause due: 201 ms before a page
        // frame, 1 ms before another. It is then handed to receiveFrame, which must not read it
        // again.
        checkPause({PausePoint::LoaderFrame, frameNumber, changesPage(type)});
        const ReceivedFrame frame = receiveFrame(type, [this] { return receive(); });
        if (frame.type == 0x00) {
            // The lock covers the copying only and is released before the answer, which may be
            // delayed.
            std::lock_guard lock(stateMutex_);
            for (std::size_t i = 0; i < frame.data.size(); ++i) {
                // With page 1, offset 0200h and i = 3, the byte goes to 10203h. A later frame for
                // the same address overwrites it.
                loaded_[pageBase + frame.offset + static_cast<std::uint32_t>(i)] = frame.data[i];
            }
        } else if (frame.type == 0x02 || frame.type == 0x04) {
            // Holds for the data frames that follow, until another page frame replaces it.
            pageBase = static_cast<std::uint32_t>(frame.page) << 16;
        } else if (!frame.isKnownType()) {
            // Nothing is stored for such a frame, yet it is still answered below and loading goes
            // on.
            char text[200];
            std::snprintf(text, sizeof text,
                          "Stage-2 loader: frame %d has the unknown record type %02Xh; the loader "
                          "took the type byte alone and answered it.",
                          frameNumber, frame.type);
            violation(text);
        }
        // Comes before the test for type 01, so that the end frame is answered too.
        answer(Step::LoaderFrameReply, frameNumber, frameReply(frame.bytes));
        if (frame.type == 0x01) {
            return;
        }
    }
}

}  // namespace kl720::sim
