#pragma once

#include <string_view>

#include "display/run_panel.h"

namespace kl720 {

// What the flash programming run shows and reads in the flash terminal window, besides the
// status labels, gauges and selectors that every run has.
class FlashPanel : public virtual RunPanel {
  public:
    // Lb_adresse_ecrit; when `repaintNow` is false the label repaints at the window's next paint.
    virtual void showAddress(std::string_view text, bool repaintNow) = 0;
    // Lb_etat_blocN.
    virtual void showSectorState(int sector, std::string_view text, Colour background) = 0;
    // The background of sector n's role caption, Label(n + 3).
    virtual void showRowColour(int sector, Colour background, bool repaintNow) = 0;
    // Whether Chb_wr_blocN is checked at this moment.
    virtual bool sectorSelected(int sector) = 0;
};

}  // namespace kl720
