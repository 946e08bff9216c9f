#pragma once

#include <optional>
#include <string>

#include "console/request/console_request.h"

namespace kl720 {

// A run on the line's request taken as a whole, once the command line has been read and before
// any file or port is opened: the journal is neither the run's application or image nor its
// monitor, however they are named, and the instruments can make a batch (batchProblem). These
// look where the names lead, which the reading of the command line never does. Returns the line
// of the usage error, without the command's name; none when the run can go on to its files.
std::optional<std::string> runRequestProblem(const ConsoleRequest& request,
                                             const std::string& folder);

}  // namespace kl720
