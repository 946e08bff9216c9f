#include <vector>

#include "backuptool/backup_exchange.h"
#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "backuptool/image_file_reader.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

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

std::optional<ImageComparison> verify(TransferRun& run, const Image& image) {
    // The backup's own exchange: only what is done with the received bytes differs.
    if (!backupCommandTaken(run)) {
        return std::nullopt;
    }
    run.port.delayMs(1);
    run.panel.showTransferStatus(" Vérification en cours ", kLightYellow);
    TransferTrace trace(run.panel);
    trace.clear();
    run.progress.setCounter(0);
    run.progress.setTotal(kImageBytes);
    Image instrumentImage;
    instrumentImage.reserve(kImageBytes);
    if (!receiveImage(
            run, trace, [&instrumentImage](std::uint8_t byte) { instrumentImage.push_back(byte); },
            [] {})) {
        return std::nullopt;
    }
    run.panel.showByteCount(byteCountText(kImageDataBytes));
    run.panel.showTransferStatus(" Vérification terminée ", kGrey);
    ImageComparison comparison = compareImages(image, instrumentImage);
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
