#pragma once

#include <functional>

#include "backuptool/transfer_run.h"

namespace kl720 {

// The steps around both exchanges: the selectors disabled, the display reset, `checkFirst` (what
// can be known of the files before the instrument is woken), the loader brought up and the backup
// monitor loaded; then the exchange; then, on every path, the port selector and the speed selector
// enabled again. A file failure from any step is shown in the standard error report and ends the
// run the same way. The port stays open. The monitor is read once, checked, then sent.
void runWithBackupMonitor(TransferRun& run, const std::function<void()>& exchange,
                          const std::function<void()>& checkFirst = {});

// The files the run reads once: its caller's (run.files), shared with the checks before the run
// and the journal, or else `own`.
inline RunFiles& filesOf(TransferRun& run, RunFiles& own) {
    return run.files != nullptr ? *run.files : own;
}

}  // namespace kl720
