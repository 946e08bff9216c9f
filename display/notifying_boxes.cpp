/*
 * Reports the cause through the wrapped boxes first, then on the desktop with the hint below.
 */
#include "display/notifying_boxes.h"

namespace kl720 {

void NotifyingBoxes::portFailureCause(std::string_view line) {
    ForwardingBoxes::portFailureCause(line);
    desktop_.notify(kPortFailureSummary, std::string(line) + "\n" + std::string(kPortsCommandHint));
}

}  // namespace kl720
