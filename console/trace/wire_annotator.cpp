/*
 * Follows a run as a state machine: each write may move the stage on and sets the answer it calls
 * for, and the next byte received is checked against that answer. The stages go from the zero byte
 * through the loader images and record frames to one of two monitors, chosen by which stage 2
 * image was sent. Writes and reads must arrive here in the order they crossed the line, because
 * one pending answer is held at a time and the stages never go back to an earlier monitor or
 * loader.
 */
#include "console/trace/wire_annotator.h"

#include <algorithm>
#include <cstdio>

#include "link/record_frame.h"
#include "link/stage_images.h"

namespace kl720 {

namespace {

constexpr unsigned kProtectionByteCount = 19;
constexpr unsigned kRestoreGroupDataBytes = 16;
constexpr std::uint8_t kUnprotectCommand = 0x06;
constexpr std::uint8_t kBackupCommand = 0x53;
constexpr std::uint8_t kRestoreCommand = 0x72;
// Same value as kUnprotectCommand; the stage tells the two apart.
constexpr std::uint8_t kStartByte = 0x06;

template <std::size_t N>
bool sameBytes(const std::uint8_t* bytes, std::size_t count,
               const std::array<std::uint8_t, N>& image) {
    // The count is compared first, so std::equal never reads past a shorter block.
    return count == N && std::equal(image.begin(), image.end(), bytes);
}

// What the loaders answer to a frame: the two's complement of the sum of its bytes.
std::uint8_t frameReply(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    // The cast brings a zero sum back to 00h; a sum of 30h gives D0h.
    return static_cast<std::uint8_t>(0x100 - sum);
}

std::string addressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(address));
    return text;
}

}  // namespace

std::string hexByteName(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(byte));
    return text;
}

std::string WireAnnotator::sent(const std::uint8_t* bytes, std::size_t count, bool block) {
    // A new write drops an answer that never came, so a late byte is not judged against the wrong
    // question.
    expected_.reset();
    sectorAsked_.reset();
    if (count == 0) {
        return "";
    }
    switch (stage_) {
        // Both stages accept the same writes, so a repeated zero byte, or a stage image sent
        // without one, still gets its name.
        case Stage::BeforeZeroByte:
        case Stage::Loader:
            if (!block && count == 1 && bytes[0] == 0x00) {
                stage_ = Stage::Loader;
                expected_ = Expected{0xD5, "D5h: loader present", ""};
                return "zero byte";
            }
            if (block && sameBytes(bytes, count, kStage1Image)) {
                expected_ = Expected{0x22, "22h: stage 1 running", ""};
                return "stage 1, 32 bytes";
            }
            // The length alone moves the stage on. A block of this size with unknown content is
            // followed as the flash variant, because backupVariant_ stays false.
            if (block && count == kStage2FlashImage.size()) {
                stage_ = Stage::Frames;
                page_ = 0;
                expected_ = Expected{0x55, "55h: stage 2 running", ""};
                backupVariant_ = sameBytes(bytes, count, kStage2BackupImage);
                if (backupVariant_) {
                    return "stage 2, backup variant, 172 bytes";
                }
                return sameBytes(bytes, count, kStage2FlashImage)
                           ? "stage 2, flash variant, 172 bytes"
                           : "172 bytes, no known stage 2";
            }
            return "";
        case Stage::Frames: {
            if (!block) {
                return "";
            }
            std::string note = frame(bytes, count);
            if (bytes[0] == kEndOfFileRecord) {
                // The monitor runs once the loader has answered this frame.
                stage_ = backupVariant_ ? Stage::BackupMonitor : Stage::FlashMonitor;
                page_ = 0;
            }
            return note;
        }
        case Stage::FlashMonitor:
            if (block) {
                std::string note = frame(bytes, count);
                if (bytes[0] == kEndOfFileRecord) {
                    expected_.reset();  // the flash monitor does not answer it
                }
                return note;
            }
            // The frames to the flash monitor come as blocks; single bytes are its commands.
            return count == 1 ? flashMonitorCommand(bytes[0]) : "";
        case Stage::BackupMonitor:
            return !block && count == 1 ? backupMonitorByte(bytes[0]) : "";
    }
    return "";
}

std::string WireAnnotator::frame(const std::uint8_t* bytes, std::size_t count) {
    const std::uint8_t reply = frameReply(bytes, count);
    // Set before the type is looked at, so a short or unknown frame has its reply checked too.
    expected_ =
        Expected{reply, std::string("reply ").append(hexByteName(reply)).append(" ok"), "reply"};
    switch (bytes[0]) {
        case kDataRecord:
            if (count < 4) {
                break;
            }
            // With page 1 and address bytes 20h and 40h this reads 0x12040; the byte after the
            // type is the data length.
            return std::string("frame ")
                       .append(addressText(page_ * 0x10000u + bytes[2] * 0x100u + bytes[3]))
                       .append(", ") +
                   std::to_string(bytes[1]) + " bytes";
        case kEndOfFileRecord:
            return "end-of-file frame";
        case kExtendedSegmentRecord:
        case kExtendedLinearRecord:
            if (count < 2) {
                break;
            }
            // Kept for the data frames that follow, until the next page frame or a change of stage
            // sets it again.
            page_ = bytes[1];
            return std::string("page frame, ").append(addressText(page_ * 0x10000u));
        default:
            break;
    }
    return std::string("frame of type ").append(hexByteName(bytes[0]));
}

std::string WireAnnotator::flashMonitorCommand(std::uint8_t byte) {
    // The first single byte fills the unprotect slot whatever its value; every later one is a
    // sector command. So a first 06h is the unprotect command, and a second 06h means sector 6,
    // keep.
    if (!unprotectSent_) {
        unprotectSent_ = true;
        if (byte == kUnprotectCommand) {
            expected_ = Expected{kUnprotectCommand, "06h: unprotected", ""};
            return "06h: unprotect";
        }
        return "";
    }
    sectorAsked_ = byte;
    const std::string sector = std::string("sector ").append(std::to_string(byte & 0x7F));
    // Bit 7 asks for the erase and the low seven bits give the sector: 83h is "sector 3: erase",
    // 03h is "sector 3: keep".
    return byte & 0x80 ? sector + ": erase" : sector + ": keep";
}

std::string WireAnnotator::backupMonitorByte(std::uint8_t byte) {
    // Commands count only while no exchange runs; in a restore, a 53h or 72h is data like any
    // other byte.
    if (exchange_ == Exchange::None && byte == kBackupCommand) {
        exchange_ = Exchange::Backup;
        expected_ = Expected{kBackupCommand, "53h: backup taken", ""};
        return "53h: backup command";
    }
    if (exchange_ == Exchange::None && byte == kRestoreCommand) {
        exchange_ = Exchange::Restore;
        expected_ = Expected{kRestoreCommand, "72h: restore taken", ""};
        return "72h: restore command";
    }
    if (exchange_ == Exchange::Backup && !streaming_ && byte == kStartByte) {
        streaming_ = true;
        return "06h: start byte";
    }
    if (exchange_ != Exchange::Restore) {
        return "";
    }
    // Taken before the count goes up, so the sixteenth byte still belongs to group 0 and the
    // seventeenth opens group 1.
    const std::string group =
        std::string("group ").append(std::to_string(restoreBytes_ / kRestoreGroupDataBytes));
    groupSum_ = static_cast<std::uint8_t>(groupSum_ + byte);
    ++restoreBytes_;
    // The last byte of a group makes its 8-bit sum the expected reply: sixteen bytes of 01h call
    // for 10h, sixteen of 10h wrap to 00h. The sum then starts again for the next group.
    if (restoreBytes_ % kRestoreGroupDataBytes == 0) {
        expected_ = Expected{groupSum_, group + ": reply " + hexByteName(groupSum_) + " ok",
                             group + ": reply"};
        groupSum_ = 0;
    }
    return group;
}

std::string WireAnnotator::received(std::uint8_t byte) {
    if (expected_) {
        // Copied because the reset destroys the held value; each expectation serves for one byte,
        // right or wrong.
        const Expected expected = *expected_;
        expected_.reset();
        if (byte == expected.value) {
            return expected.whenRight;
        }
        std::string note = expected.name.empty() ? "" : expected.name + " ";
        return note + hexByteName(byte) + ", " + hexByteName(expected.value) + " expected";
    }
    if (sectorAsked_) {
        const std::uint8_t asked = *sectorAsked_;
        sectorAsked_.reset();
        const std::string sector = std::string("sector ").append(std::to_string(asked & 0x7F));
        // The answer must repeat the sector number, and its bit 7 tells the result. After 83h was
        // asked, 83h reads as erased, 03h as not erased, and 84h as no answer for sector 3.
        if ((byte & 0x7F) != (asked & 0x7F)) {
            return hexByteName(byte) + ", no answer for " + sector;
        }
        return byte & 0x80 ? sector + " erased" : sector + " not erased";
    }
    switch (stage_) {
        case Stage::BeforeZeroByte:
            return "left over, drained";
        case Stage::FlashMonitor:
            // Counts only unasked bytes, since the reply to the end-of-file frame was taken as an
            // expected answer above. After 19 bytes, or once the first command is sent, further
            // ones get no name.
            if (!unprotectSent_ && protectionBytes_ < kProtectionByteCount) {
                ++protectionBytes_;
                return "protection bytes";
            }
            return "";
        case Stage::BackupMonitor:
            return streaming_ ? "backup data" : "";
        default:
            return "";
    }
}

}  // namespace kl720
