#pragma once

#include "flashloader/flash_run.h"
#include "line_setup/line_settings.h"

namespace kl720 {

// "Transfert Flash": the port reopened from the selectors, the row colours cleared, then the run.
// A selector value that is no number throws StandardError before the run starts.
void transferFromButton(FlashRun& run, const LineSelectors& selectors);

// The menu entry "transfert": the run alone, on the port as it is and over the last run's rows;
// a port the system reports gone is reopened from the selectors first.
void transferFromMenu(FlashRun& run, const LineSelectors& selectors);

}  // namespace kl720
