#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/request/console_request.h"
#include "flashloader/download_types.h"
#include "flashloader/sector_selection.h"

namespace kl720 {

constexpr bool isDownloadType(std::uint8_t type) {
    return type < kDownloadTypeOptions.size();
}
constexpr std::string_view downloadTypeName(std::uint8_t type) {
    return kDownloadTypeOptions[type];
}
std::optional<std::uint8_t> downloadTypeNamed(std::string_view name);

// The boxes as the window leaves them after the operator picked the type, then, under "Spécial",
// clicked the erase-save boxes and the sectors that the request names.
SectorSelection selectionFor(const ConsoleRequest& request);

}  // namespace kl720
