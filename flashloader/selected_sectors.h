#pragma once

#include <string>

#include "flashloader/flash_panel.h"

namespace kl720 {

// The sectors the panel has selected, as the run journal writes them ("0 3-8").
std::string selectedSectorsText(FlashPanel& panel);

}  // namespace kl720
