#pragma once

#include <string>

#include "console/process/console_streams.h"
#include "console/request/console_request.h"

namespace kl720 {

// `kl720 check`: the application file, or the working folder `folder` when no file is given, as
// a flash would take them; opens no port. Returns the exit status.
int runCheckCommand(const ConsoleRequest& request, const std::string& folder,
                    const ConsoleStreams& streams);

// `kl720 compare A.sav B.sav`: both images read whole, each group's checksum checked, then every
// differing group and byte listed. 0 when the data are equal, 1 when they differ or a group is
// damaged, 2 when an image cannot be read or is too short.
int runCompareCommand(const ConsoleRequest& request, const ConsoleStreams& streams);

}  // namespace kl720
