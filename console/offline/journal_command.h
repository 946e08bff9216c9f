#pragma once

#include <string>

#include "console/process/console_streams.h"
#include "console/request/console_request.h"

namespace kl720 {

// `kl720 journal [JOURNAL.csv]`: reads the journal (by default the working folder's) without
// changing it, says whether its chain holds or where it first breaks, then gives for each
// instrument its last flash and the `etat` of its last run, and lists the instruments the
// journal shows without a whole program or with mixed data. Returns 0 when the chain holds, 1
// when it breaks, 2 when the file is no journal of this version or cannot be read.
int runJournalCommand(const ConsoleRequest& request, const std::string& folder,
                      const ConsoleStreams& streams);

}  // namespace kl720
