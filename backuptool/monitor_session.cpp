/*
 * Wraps an exchange in the preparation it needs, with the selectors locked while it runs. A
 * StandardError thrown by any step inside the try is shown here and does not reach the caller.
 */
#include "backuptool/monitor_session.h"

#include "backuptool/transfer_display.h"
#include "line_setup/loader_bringup.h"
#include "link/hex_record_scanner.h"
#include "link/stage_images.h"
#include "system/standard_error.h"

namespace kl720 {

void runWithBackupMonitor(TransferRun& run, const std::function<void()>& exchange,
                          const std::function<void()>& checkFirst) {
    run.panel.setPortSelectorEnabled(false);
    run.panel.setSpeedSelectorEnabled(false);
    RunFiles ownFiles;
    FileSnapshot& monitor = filesOf(run, ownFiles).snapshot(run.stage3File, kHexFileExtent);
    try {
        resetTransferDisplay(run.panel, run.progress);
        if (checkFirst) {
            checkFirst();
        }
        // The order matters: each step runs only if the one before succeeded, so an unsuitable
        // monitor is turned down before the loader is brought up, and the exchange needs the
        // monitor loaded.
        if (monitorCanBeSent(monitor, run.boxes) &&
            bringUpLoader(run.port, run.panel, run.boxes,
                          stage2ImageFor(kBackupToolProfile.stage2)) &&
            loadMonitor(monitor, run.port, run.panel, run.boxes, run.progress)) {
            exchange();
        }
    } catch (const StandardError& error) {
        run.boxes.standardError(error.text());
    }
    run.panel.setPortSelectorEnabled(true);
    run.panel.setSpeedSelectorEnabled(true);
}

}  // namespace kl720
