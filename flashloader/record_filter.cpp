#include "flashloader/record_filter.h"

#include "flashloader/sector_map.h"
#include "link/record_frame.h"

namespace kl720 {

namespace {

constexpr std::uint32_t kPageSize = 0x10000;

// Page 0 spans sectors 0 to 3. Its page record must reach the monitor whenever data of any of
// them will, or that data lands in whatever page the monitor had last.
bool anySectorOfPageSelected(std::uint32_t pageBase, FlashPanel& panel) {
    for (int n = 0; n < kSectorCount; ++n) {
        const std::uint32_t end = kSectors[static_cast<std::size_t>(n)].end;
        const std::uint32_t start = n == 0 ? 0 : kSectors[static_cast<std::size_t>(n - 1)].end;
        if (start < pageBase + kPageSize && end > pageBase && panel.sectorSelected(n)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool admitRecord(std::uint32_t loadAddress, std::uint8_t recordType, FlashPanel& panel) {
    bool send = false;
    if (const auto sector = sectorOf(loadAddress)) {
        const bool selected = panel.sectorSelected(*sector);
        panel.showRowColour(*sector, selected ? kLightRed : kLightBlue);
        const bool pageRecord =
            recordType == kExtendedSegmentRecord || recordType == kExtendedLinearRecord;
        send = selected || (pageRecord && anySectorOfPageSelected(loadAddress, panel));
    }
    return send || recordType == kEndOfFileRecord;
}

}  // namespace kl720
