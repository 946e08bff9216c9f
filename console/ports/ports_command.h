#pragma once

#include <string>

#include "console/process/console_streams.h"
#include "console/request/console_request.h"

namespace kl720 {

// `kl720 ports`: the machine's serial ports, one row each, with the COMn of the windows that
// reaches each and whether this account may open it now, else why and what to do; with --port,
// that one port in detail. 0 when a port (the one examined) opens, 1 when none does.
int runPortsCommand(const ConsoleRequest& request, const std::string& folder,
                    const ConsoleStreams& streams);

}  // namespace kl720
