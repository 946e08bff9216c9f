#pragma once

#include <string_view>

#include "display/colours.h"

namespace kl720 {

enum class Gauge { Loading, Transfer };  // Gauge1 and Gauge2

// What every run shows in its window. No call waits for the window: the window takes each change
// in the order the calls were made and applies it at the screen's pace, once per frame of the
// screen, while the run goes on. Every status is painted before the next one replaces it; a gauge
// or a selector is painted at its newest with the next frame. A message box comes up on a screen
// that shows everything the run showed before it.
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
