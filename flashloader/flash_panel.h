#pragma once

#include <string_view>

#include "display/run_panel.h"

namespace kl720 {

// What the flash programming run shows and reads in the flash terminal window, besides the
// status labels, gauges and selectors that every run has.
class FlashPanel : public virtual RunPanel {
  public:
    // Lb_adresse_ecrit; the window paints it at its newest with its next frame, and the run never
    // waits for it.
    virtual void showAddress(std::string_view text) = 0;
    // Lb_etat_blocN; each state is painted before the next one replaces it.
    virtual void showSectorState(int sector, std::string_view text, Colour background) = 0;
    // The background of sector n's role caption, Label(n + 3), painted as the address is.
    virtual void showRowColour(int sector, Colour background) = 0;
    // Whether Chb_wr_blocN is checked at this moment.
    virtual bool sectorSelected(int sector) = 0;
};

}  // namespace kl720
