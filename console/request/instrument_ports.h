#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/request/console_request.h"

namespace kl720 {

// A batch takes at most this many instruments, one on each port.
inline constexpr std::size_t kMostBatchPorts = 16;

// What an image name of a batch holds in place of each instrument's port.
inline constexpr std::string_view kPortPlaceholder = "{port}";

// The name a port goes by in a batch's lines and images: "COM3" for any spelling of it, or the
// file name of a device ("ttyUSB0" for /dev/ttyUSB0).
std::string portShortName(const std::string& port);

// `file` with every "{port}" replaced by `shortName`.
std::string withPortName(const std::string& file, const std::string& shortName);

// Why the ports and files of a run on the line cannot make a batch: too many ports, a port without
// a file name of its own or with a control character in it, a port given twice or two names for
// one device or one short name, an image without "{port}", an image that is also the journal, or
// two instruments' images that lead to one file. None for a run on one port.
// `folder` is where COMn links are found.
std::optional<std::string> batchProblem(const ConsoleRequest& request, const std::string& folder);

// One request per port: the port, the identity of the instrument on it, and the image with the
// port's short name in it.
std::vector<ConsoleRequest> instrumentRequests(const ConsoleRequest& batch);

}  // namespace kl720
