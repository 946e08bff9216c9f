#pragma once

#include <optional>
#include <string>

#include "console/request/console_request.h"

namespace kl720 {

// Why the instruments of a run on the line cannot make a batch: too many ports, a port without a
// file name of its own or with a control character in it, a port given twice or two names for one
// device or one short name, an image without "{port}", an image that is also the journal, or two
// instruments' images that lead to one file. None for a run on one port. Looks where the names
// lead (`folder` is where COMn links are found) without opening anything.
std::optional<std::string> batchProblem(const ConsoleRequest& request, const std::string& folder);

}  // namespace kl720
