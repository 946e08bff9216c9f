#include "backuptool/backup_image.h"
#include "backuptool/image_file_writer.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"
#include "system/settings_files.h"

namespace kl720 {

namespace {

constexpr std::uint8_t kBackupCommand = 0x53;  // "S"
constexpr std::uint8_t kStartByte = 0x06;
constexpr std::uint32_t kEchoLimitMs = 5000;
constexpr std::uint32_t kByteLimitMs = 1000;
constexpr std::string_view kCommunicationCaption = "Défaut de communication";

std::optional<std::string> backUp(TransferRun& run) {
    run.port.writeByte(kBackupCommand);
    const auto echo = run.port.waitReply(run.port.tick(), kEchoLimitMs);
    if (!echo || *echo != kBackupCommand) {
        run.boxes.failure("Sauvegarde non prise en compte", kCommunicationCaption);
        return std::nullopt;
    }
    if (fileExists(run.backupFile) &&
        !run.boxes.question("Voulez-vous le remplacer?", "Fichier de sauvegarde déjà existant!",
                            QuestionIcon::None)) {
        return std::nullopt;
    }
    // Created before the start byte: a file that cannot be written never starts the instrument.
    ImageFileWriter image(run.backupFile);
    run.port.delayMs(1);
    run.panel.showTransferStatus(" Sauvegarde en cours ", kLightYellow);
    TransferTrace trace(run.panel);
    trace.clear();
    run.progress.setCounter(0);
    run.progress.setTotal(kImageBytes);
    GroupCheck check;

    run.port.writeByte(kStartByte);
    for (unsigned position = 0; position < kImageBytes; ++position) {
        const auto byte = run.port.waitReply(run.port.tick(), kByteLimitMs);
        if (!byte) {
            // Every later byte would be judged at the wrong place in its group.
            image.abandon();
            run.boxes.failure("Donnée non reçue", kCommunicationCaption);
            return std::nullopt;
        }
        image.append(*byte);
        run.progress.advanceTransferProgress();
        if (check.take(*byte) == GroupCheck::Verdict::ChecksumDiffers) {
            image.abandon();
            run.boxes.failure("Checksum incorrecte", kCommunicationCaption);
            return std::nullopt;
        }
        trace.note(position, *byte);
    }
    // Only a complete image with every group confirmed replaces the previous one.
    std::string digest = image.commit();
    run.panel.showByteCount(byteCountText(kImageDataBytes));
    run.panel.showTransferStatus(" Sauvegarde terminée ", kGrey);
    run.boxes.beep();
    return digest;
}

}  // namespace

std::optional<std::string> runBackup(TransferRun& run) {
    std::optional<std::string> digest;
    // A backup file that cannot be replaced is known before the instrument is woken, which would
    // otherwise be left in its monitor.
    runWithBackupMonitor(
        run, [&run, &digest] { digest = backUp(run); },
        [&run] { ImageFileWriter::checkCanReplace(run.backupFile); });
    return digest;
}

}  // namespace kl720
