#include <cerrno>

#include "backuptool/backup_exchange.h"
#include "backuptool/backup_image.h"
#include "backuptool/image_file_writer.h"
#include "backuptool/monitor_session.h"
#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"
#include "system/file_places.h"
#include "system/settings_files.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

// Writing the image replaces whatever its name leads to, which must be neither the monitor this
// run sends nor a file the programs read or keep.
void refuseImageOverKeptFile(const TransferRun& run) {
    if (sameFile(run.backupFile, run.stage3File) || keptFileAt(run.backupFile, run.keptFiles)) {
        throw fileFailure(EACCES);
    }
}

std::optional<std::string> backUp(TransferRun& run) {
    if (!backupCommandTaken(run)) {
        return std::nullopt;
    }
    if (fileExists(run.backupFile) &&
        !run.boxes.question("Voulez-vous le remplacer?", "Fichier de sauvegarde déjà existant!",
                            QuestionIcon::None)) {
        return std::nullopt;
    }
    // Created before the start byte: a file that cannot be written never starts the instrument.
    ImageFileWriter image(run.backupFile, kImageBytes);
    run.port.delayMs(1);
    run.panel.showTransferStatus(" Sauvegarde en cours ", kLightYellow);
    TransferTrace trace(run.panel);
    trace.clear();
    run.progress.setCounter(0);
    run.progress.setTotal(kImageBytes);
    if (!receiveImage(
            run, trace, [&image](std::uint8_t byte) { image.append(byte); },
            [&image] { image.abandon(); })) {
        return std::nullopt;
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
        [&run] {
            refuseImageOverKeptFile(run);
            ImageFileWriter::checkCanReplace(run.backupFile, kImageBytes);
        });
    return digest;
}

}  // namespace kl720
