#pragma once

#include <string_view>

#include "display/colours.h"

namespace kl720 {

enum class Gauge { Loading, Transfer };  // Gauge1 and Gauge2

// What every run shows in its window. Each call is shown at once (the window repaints the
// control before the call returns), in the order made.
class RunPanel {
  public:
    virtual ~RunPanel() = default;
    virtual void showBootStatus(std::string_view text, Colour background) = 0;      // Lb_etat_boot
    virtual void showTransferStatus(std::string_view text, Colour background) = 0;  // Lb_etat_flash
    virtual void showGauge(Gauge gauge, int percent) = 0;
    virtual void setPortSelectorEnabled(bool enabled) = 0;
    virtual void setSpeedSelectorEnabled(bool enabled) = 0;
};

}  // namespace kl720
