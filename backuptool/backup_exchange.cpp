/*
 * Carries the receiving side of a backup in two steps: a command byte that must come back as its
 * own echo, then a start byte answered by the image. Each byte reaches the caller's `take` before
 * its group is judged, so when a checksum differs the caller already holds that group's bytes. A
 * silent line and a wrong checksum both end the transfer at once.
 */
#include "backuptool/backup_exchange.h"

#include <string_view>

#include "backuptool/backup_image.h"

namespace kl720 {

namespace {

constexpr std::uint8_t kBackupCommand = 0x53;  // "S"
constexpr std::uint8_t kStartByte = 0x06;
constexpr std::uint32_t kEchoLimitMs = 5000;
constexpr std::uint32_t kByteLimitMs = 1000;
constexpr std::string_view kCommunicationCaption = "Défaut de communication";

}  // namespace

bool backupCommandTaken(TransferRun& run) {
    run.port.writeByte(kBackupCommand);
    const auto echo = run.port.waitReply(run.port.tick(), kEchoLimitMs);
    if (!echo || *echo != kBackupCommand) {
        run.boxes.failure("Sauvegarde non prise en compte", kCommunicationCaption);
        return false;
    }
    return true;
}

bool receiveImage(TransferRun& run, TransferTrace& trace,
                  const std::function<void(std::uint8_t)>& take,
                  const std::function<void()>& beforeFailure) {
    GroupCheck check;
    run.port.writeByte(kStartByte);
    for (unsigned position = 0; position < kImageBytes; ++position) {
        // Timed from a fresh tick for each byte, so the limit bounds the gap between bytes, not
        // the whole transfer.
        const auto byte = run.port.waitReply(run.port.tick(), kByteLimitMs);
        if (!byte) {
            // Every later byte would be judged at the wrong place in its group.
            beforeFailure();
            run.boxes.failure("Donnée non reçue", kCommunicationCaption);
            return false;
        }
        take(*byte);
        run.progress.advanceTransferProgress();
        if (check.take(*byte) == GroupCheck::Verdict::ChecksumDiffers) {
            beforeFailure();
            run.boxes.failure("Checksum incorrecte", kCommunicationCaption);
            return false;
        }
        trace.note(position, *byte);
    }
    return true;
}

}  // namespace kl720
