/*
 * Plays one flash, backup or restore run without a window: performRun builds recording doubles for
 * the boxes and the panel, ties them to the caller's port and lets runWithin do the work on a
 * worker thread. The doubles are read only after that thread has been joined, so they need no
 * lock. What they hold is then copied into a RunRecord that outlives them, and failureShown
 * searches that record.
 */
#include "tools/headless_run.h"

#include "backuptool/transfer_run.h"
#include "display/progress_pair.h"
#include "doubles/recording_boxes.h"
#include "doubles/recording_flash_panel.h"
#include "doubles/recording_transfer_panel.h"
#include "flashloader/flash_run.h"
#include "tools/run_within.h"

namespace kl720::tools {

namespace {

using Clock = std::chrono::steady_clock;

void record(const test::RecordingBoxes& boxes, const test::RecordingPanel& panel,
            const SerialPort& port, RunRecord& into) {
    for (const auto& box : boxes.shown) {
        into.shown.push_back({box.kind, box.text, box.caption, box.errorIcon});
    }
    into.beeps = boxes.beeps;
    const auto& events = panel.events;
    // The size test comes first because size() - 2 would wrap around on a list of fewer than two
    // events.
    into.selectorsEnabledLast = events.size() >= 2 &&
                                events[events.size() - 2] == "port selector: enabled" &&
                                events.back() == "speed selector: enabled";
    into.transferStatus = panel.transfer.text;
    into.portOpen = port.isOpen();
}

std::string describe(const RunSetting& setting) {
    return std::string("the ") + std::string(runName(setting.run)) + " run";
}

}  // namespace

RunRecord performRun(const RunSetting& setting) {
    RunRecord result;
    test::RecordingBoxes boxes;
    boxes.answers = setting.answers;
    const auto start = Clock::now();
    if (setting.run == RunKind::Flash) {
        test::RecordingFlashPanel panel;
        panel.selected = setting.selection;
        ProgressPair progress(panel);
        const std::string stage3 = setting.folder + "/bootstra.h86";
        const std::string application = setting.folder + "/KL760.h86";
        FlashRun run{setting.port, panel,      boxes, progress, setting.protectionTable,
                     stage3,       application};
        // The lambda may hold `run` by reference: runWithin returns or throws only after joining
        // its thread, and otherwise ends the process.
        runWithin(setting.bound, describe(setting), [&run] { runFlashProgramming(run); });
        record(boxes, panel, setting.port, result);
        result.addressShown = panel.address;
    } else {
        test::RecordingTransferPanel panel;
        ProgressPair progress(panel);
        const std::string stage3 = setting.folder + "/Sauv_720.h86";
        TransferRun run{setting.port, panel, boxes, progress, stage3, setting.backupFile};
        const bool backup = setting.run == RunKind::Backup;
        runWithin(setting.bound, describe(setting), [&run, backup] {
            if (backup) {
                runBackup(run);
            } else {
                runRestore(run);
            }
        });
        record(boxes, panel, setting.port, result);
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// Gives the first match, or null when there is none. The pointer leads into `record.shown`, so it
// must not outlive the record.
const ShownBox* failureShown(const RunRecord& record) {
    for (const ShownBox& box : record.shown) {
        if (box.kind == "failure" || box.kind == "standard error") {
            return &box;
        }
    }
    return nullptr;
}

}  // namespace kl720::tools
