#include <vector>

#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "backuptool/image_file_reader.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

// The backup's own exchange and limits: only what is done with the received bytes differs.
constexpr std::uint8_t kBackupCommand = 0x53;  // "S"
constexpr std::uint8_t kStartByte = 0x06;
constexpr std::uint32_t kEchoLimitMs = 5000;
constexpr std::uint32_t kByteLimitMs = 1000;
constexpr std::string_view kCommunicationCaption = "Défaut de communication";

using Image = std::vector<std::uint8_t>;

// The image's first 8704 bytes, or none when the file is shorter or a group's stored checksum is
// not the sum of its data: the restore's own judgement. Throws StandardError when reading fails.
std::optional<Image> readSoundImage(const std::string& path) {
    ImageFileReader reader(path);
    if (!holdsSoundImage(reader)) {
        return std::nullopt;
    }
    reader.rewind();
    Image image(kImageBytes);
    for (std::uint8_t& byte : image) {
        byte = reader.readByte();
    }
    return image;
}

// The image to verify against, or none with its failure shown.
std::optional<Image> imageToVerify(TransferRun& run) {
    try {
        std::optional<Image> image = readSoundImage(run.backupFile);
        if (!image) {
            run.boxes.failure("Fichier de sauvegarde incomplet ou altéré",
                              "Défaut de données du fichier de sauvegarde");
        }
        return image;
    } catch (const StandardError& error) {
        run.boxes.standardError(error.text());
        return std::nullopt;
    }
}

// The instrument's 8704 bytes after the start byte, each group confirmed by its checksum; none
// with its failure shown.
std::optional<Image> receiveImage(TransferRun& run, TransferTrace& trace) {
    Image received;
    received.reserve(kImageBytes);
    GroupCheck check;
    run.port.writeByte(kStartByte);
    for (unsigned position = 0; position < kImageBytes; ++position) {
        const auto byte = run.port.waitReply(run.port.tick(), kByteLimitMs);
        if (!byte) {
            run.boxes.failure("Donnée non reçue", kCommunicationCaption);
            return std::nullopt;
        }
        received.push_back(*byte);
        run.progress.advanceTransferProgress();
        if (check.take(*byte) == GroupCheck::Verdict::ChecksumDiffers) {
            run.boxes.failure("Checksum incorrecte", kCommunicationCaption);
            return std::nullopt;
        }
        trace.note(position, *byte);
    }
    return received;
}

std::optional<ImageComparison> verify(TransferRun& run, const Image& image) {
    run.port.writeByte(kBackupCommand);
    const auto echo = run.port.waitReply(run.port.tick(), kEchoLimitMs);
    if (!echo || *echo != kBackupCommand) {
        run.boxes.failure("Sauvegarde non prise en compte", kCommunicationCaption);
        return std::nullopt;
    }
    run.port.delayMs(1);
    run.panel.showTransferStatus(" Vérification en cours ", kLightYellow);
    TransferTrace trace(run.panel);
    trace.clear();
    run.progress.setCounter(0);
    run.progress.setTotal(kImageBytes);
    const std::optional<Image> instrumentImage = receiveImage(run, trace);
    if (!instrumentImage) {
        return std::nullopt;
    }
    run.panel.showByteCount(byteCountText(kImageDataBytes));
    run.panel.showTransferStatus(" Vérification terminée ", kGrey);
    ImageComparison comparison = compareImages(image, *instrumentImage);
    if (comparison.equal()) {
        run.boxes.beep();
    }
    return comparison;
}

}  // namespace

std::optional<ImageComparison> runVerify(TransferRun& run) {
    // Known whole before the instrument is woken, which would otherwise be left in its monitor
    // for a comparison that cannot be made.
    const std::optional<Image> image = imageToVerify(run);
    if (!image) {
        return std::nullopt;
    }
    std::optional<ImageComparison> comparison;
    runWithBackupMonitor(run, [&run, &image, &comparison] { comparison = verify(run, *image); });
    return comparison;
}

}  // namespace kl720
