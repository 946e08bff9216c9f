#pragma once

#include <cstddef>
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

// The instruments of a run of `command` on the line, one on each of `ports` in their order, with
// the `identities` given (the n-th for the n-th port, or none at all). Each one's file is `file`
// itself on one port; in a batch, a command that takes an image gives each instrument `file` with
// its port's name in place of "{port}". The names are only written, never looked up: whether
// they lead anywhere is checked later (checkBatch).
std::vector<InstrumentPort> instrumentPorts(ConsoleCommand command, const std::string& file,
                                            const std::vector<std::string>& ports,
                                            const std::vector<std::string>& identities);

}  // namespace kl720
