#pragma once

#include <cstdint>

#include "flashloader/flash_panel.h"

namespace kl720 {

// Whether a record of the application file is sent: only when its sector is selected, a page
// record also when another sector of its page is, and the end-of-file record always. Paints the
// sector's row light red (sent) or light blue (not sent); an address beyond the flash paints
// nothing.
bool admitRecord(std::uint32_t loadAddress, std::uint8_t recordType, FlashPanel& panel);

}  // namespace kl720
