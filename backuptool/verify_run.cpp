#include <vector>

#include "backuptool/backup_exchange.h"
#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

using Image = std::vector<std::uint8_t>;

// The image's first 8704 bytes, or none with its failure shown: the restore's own judgement of
// a file too short or with a group whose stored checksum is not the sum of its data.
std::optional<Image> imageToVerify(TransferRun& run, FileSnapshot& imageFile) {
    try {
        const std::string_view bytes = imageFile.bytes();
        if (!holdsSoundImage(bytes)) {
            run.boxes.failure("Fichier de sauvegarde incomplet ou altéré",
                              "Défaut de données du fichier de sauvegarde");
            return std::nullopt;
        }
        return Image(bytes.begin(), bytes.begin() + kImageBytes);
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
    RunFiles ownFiles;
    const std::optional<Image> image =
        imageToVerify(run, filesOf(run, ownFiles).snapshot(run.backupFile, kImageExtent));
    if (!image) {
        return std::nullopt;
    }
    std::optional<ImageComparison> comparison;
    runWithBackupMonitor(run, [&run, &image, &comparison] { comparison = verify(run, *image); });
    return comparison;
}

}  // namespace kl720
