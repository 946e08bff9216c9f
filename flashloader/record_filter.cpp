#include "flashloader/record_filter.h"

#include "flashloader/sector_map.h"
#include "link/record_frame.h"

namespace kl720 {

bool admitRecord(std::uint32_t loadAddress, std::uint8_t recordType, FlashPanel& panel) {
    bool send = false;
    if (const auto sector = sectorOf(loadAddress)) {
        send = panel.sectorSelected(*sector);
        panel.showRowColour(*sector, send ? kLightRed : kLightBlue, true);
    }
    return send || recordType == kEndOfFileRecord;
}

}  // namespace kl720
