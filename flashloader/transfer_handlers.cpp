/*
 * Settles the port before the programming run uses it; an exception while reopening it leaves the
 * row colours and the flash untouched.
 */
#include "flashloader/transfer_handlers.h"

#include "flashloader/flash_display.h"

namespace kl720 {

void transferFromButton(FlashRun& run, const LineSelectors& selectors) {
    reopenPortFromSelectors(run.port, selectors, run.boxes);
    clearSectorRowColours(run.panel);
    runFlashProgramming(run);
}

void transferFromMenu(FlashRun& run, const LineSelectors& selectors) {
    reopenPortIfGone(run.port, selectors, run.boxes);
    runFlashProgramming(run);
}

}  // namespace kl720
