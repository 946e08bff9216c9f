#pragma once

#include <string_view>

#include "display/run_panel.h"

namespace kl720 {

// What the backup and restore runs show in the backup tool window, besides the status labels,
// gauges and selectors that every run has.
class TransferPanel : public virtual RunPanel {
  public:
    // Lb_adresse_ecrit0: the count of data bytes after a complete transfer.
    virtual void showByteCount(std::string_view text) = 0;
    // Edit1, the hidden trace field: its whole new text.
    virtual void showTrace(std::string_view text) = 0;
};

}  // namespace kl720
