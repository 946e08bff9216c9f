#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"

namespace kl720 {

namespace {

constexpr std::uint8_t kRestoreCommand = 0x72;  // "r"
constexpr std::uint32_t kEchoLimitMs = 1000;
constexpr std::uint32_t kGroupAnswerLimitMs = 1000;
constexpr std::string_view kCommunicationCaption = "Défaut de communication";

// The image's 512 groups, each group's 16 data bytes sent and the instrument's checksum of them
// compared with the stored one. False once "Checksum incorrecte" is shown.
bool sendGroups(TransferRun& run, std::string_view image, TransferTrace& trace) {
    unsigned groupPosition = 0;
    for (unsigned position = 0; position < kImageBytes; ++position) {
        const auto byte = static_cast<std::uint8_t>(image[position]);
        ++groupPosition;
        const unsigned group = position / kGroupBytes;
        if (groupPosition == 1 && run.instrumentState != nullptr) {
            run.instrumentState->groupStarted(group);
        }
        if (groupPosition < kGroupBytes) {
            run.port.writeByte(byte);
        } else {
            // The stored checksum is the reference; silence never matches it.
            const auto answer = run.port.waitReply(run.port.tick(), kGroupAnswerLimitMs);
            if (!answer || *answer != byte) {
                run.boxes.failure("Checksum incorrecte", kCommunicationCaption);
                return false;
            }
            if (run.instrumentState != nullptr) {
                run.instrumentState->groupConfirmed(group);
            }
            groupPosition = 0;
        }
        run.progress.advanceTransferProgress();
        trace.note(position, byte);
    }
    return true;
}

void restore(TransferRun& run, FileSnapshot& imageFile) {
    const Tick start = run.port.tick();
    run.port.writeByte(kRestoreCommand);
    const auto echo = run.port.waitReply(start, kEchoLimitMs);
    if (!echo || *echo != kRestoreCommand) {
        run.boxes.failure("Restitution non prise en compte", kCommunicationCaption);
        return;
    }
    if (!imageFile.found()) {
        run.boxes.failure("Selectionnez le fichier a restituer", "Fichier inexistant");
        return;
    }
    // A damaged image would be found only after part of it had overwritten the instrument's
    // data, so the whole image is checked before the first byte goes out; the bytes sent are
    // those checked.
    const std::string_view image = imageFile.bytes();
    if (!holdsSoundImage(image)) {
        run.boxes.failure("Fichier de sauvegarde incomplet ou altéré",
                          "Défaut de données du fichier de sauvegarde");
        return;
    }
    run.port.delayMs(1);
    run.panel.showTransferStatus(" Restitution en cours ", kLightYellow);
    TransferTrace trace(run.panel);
    trace.clear();
    run.progress.setCounter(0);
    run.progress.setTotal(kImageBytes);
    if (!sendGroups(run, image, trace)) {
        return;
    }
    run.panel.showByteCount(byteCountText(kImageDataBytes));
    run.panel.showTransferStatus(" Restitution terminée ", kGrey);
    run.boxes.beep();
}

}  // namespace

void runRestore(TransferRun& run) {
    RunFiles ownFiles;
    FileSnapshot& image = filesOf(run, ownFiles).snapshot(run.backupFile, kImageExtent);
    runWithBackupMonitor(run, [&run, &image] { restore(run, image); });
}

}  // namespace kl720
